/*
 * Keeps an action registered with a cancellation token for exactly the lifetime of the link
 * object.
 */
#include "Quillbox/platform/concurrency/CancellationLink.h"

#include <utility>

namespace quillbox {

// Registration goes through m_token because the parameter has been moved from.
CancellationLink::CancellationLink(CancellationToken token, std::function<void()> action)
    : m_token(std::move(token))
    , m_callback(m_token.onCancelled(std::move(action)))
{
}

CancellationLink::~CancellationLink()
{
    m_token.removeCallback(m_callback);
}

} // namespace quillbox
