#pragma once

#include "Quillbox/platform/concurrency/CancellationToken.h"

#include <functional>

namespace quillbox {

// While it lives, a cancellation of the token runs the action once (at once when the token already
// is cancelled); its end withdraws the action. Ties work that cannot see the token, such as a
// stream a coroutine is waiting on, to the scope that owns it.
class CancellationLink
{
public:
    CancellationLink(CancellationToken token, std::function<void()> action);
    ~CancellationLink();
    CancellationLink(const CancellationLink &) = delete;
    CancellationLink &operator=(const CancellationLink &) = delete;

private:
    CancellationToken m_token;
    CancellationToken::CallbackId m_callback;
};

} // namespace quillbox
