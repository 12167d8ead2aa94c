#pragma once

#include <QDateTime>

#include <chrono>
#include <optional>

namespace quillbox {

// Decides which deltas of a streamed reply are shown at once: the first always, then at most one
// per interval; what arrived in between is shown with the next one or once when the stream ends.
class ReplyThrottle
{
public:
    static constexpr std::chrono::milliseconds interval{80};

    // Called once per delta with the time it arrived; true when the text so far is to be shown now.
    bool shouldShow(const QDateTime &now);
    // Some text arrived after the last one shown.
    bool hasUnshownText() const { return m_hasUnshownText; }

private:
    std::optional<QDateTime> m_lastShown;
    bool m_hasUnshownText = false;
};

} // namespace quillbox
