#pragma once

#include <atomic>

namespace quillbox {

// Home-screen widget timelines have no counterpart on the Linux desktop: a reload request is
// only counted, so callers and tests can tell that it was asked for. Safe from any thread.
class WidgetTimelines
{
public:
    static WidgetTimelines &shared();

    void reloadAllTimelines();
    int reloadRequestCount() const;

private:
    std::atomic<int> m_reloadRequests = 0;
};

} // namespace quillbox
