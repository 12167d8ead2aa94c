/*
 * Lets work poll a shared flag or register a callback on it. Copies of a token share one state, so
 * a callback added through one copy can be removed through another. New entries go to the end,
 * which keeps registration order.
 */
#include "Quillbox/platform/concurrency/CancellationToken.h"

#include "Quillbox/platform/concurrency/CancelledError.h"

#include <algorithm>

namespace quillbox {

CancellationToken::CancellationToken()
    : m_state(std::make_shared<State>())
{
}

CancellationToken::CancellationToken(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

bool CancellationToken::isCancelled() const
{
    return m_state->cancelled;
}

void CancellationToken::throwIfCancelled() const
{
    if (m_state->cancelled)
        throw CancelledError();
}

CancellationToken::CallbackId CancellationToken::onCancelled(std::function<void()> callback) const
{
    if (m_state->cancelled) {
        // Already cancelled: nothing is stored, and the 0 returned matches no entry later because
        // ids start at 1.
        callback();
        return 0;
    }
    const CallbackId id = m_state->nextId++;
    m_state->callbacks.emplace_back(id, std::move(callback));
    return id;
}

void CancellationToken::removeCallback(CallbackId id) const
{
    auto &callbacks = m_state->callbacks;
    callbacks.erase(
        std::remove_if(callbacks.begin(), callbacks.end(), [id](const auto &entry) { return entry.first == id; }),
        callbacks.end());
}

} // namespace quillbox
