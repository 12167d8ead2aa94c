#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quillbox {

class CancellationSource;

// A read-only view of a cancellation flag, checked by cooperative work at its await points.
// Tokens are cheap to copy; all copies see the same flag. Used on the GUI thread only.
class CancellationToken
{
public:
    using CallbackId = quint64;

    // A token that is never cancelled.
    CancellationToken();

    bool isCancelled() const;
    // Throws CancelledError when cancelled.
    void throwIfCancelled() const;

    // Runs the callback once when the token is cancelled, or at once when it already is.
    // The id removes a callback that is no longer wanted; 0 means it already ran.
    CallbackId onCancelled(std::function<void()> callback) const;
    void removeCallback(CallbackId id) const;

private:
    friend class CancellationSource;

    struct State {
        bool cancelled = false;
        CallbackId nextId = 1;
        std::vector<std::pair<CallbackId, std::function<void()>>> callbacks;
    };

    explicit CancellationToken(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

} // namespace quillbox
