#pragma once

#include "Quillbox/platform/concurrency/CancellationToken.h"

namespace quillbox {

// The owning side of a cancellation flag: hands out tokens and cancels them all at once.
class CancellationSource
{
public:
    CancellationSource();

    CancellationToken token() const;
    bool isCancelled() const;
    // Sets the flag and runs every registered callback once, in registration order.
    void cancel();

private:
    std::shared_ptr<CancellationToken::State> m_state;
};

} // namespace quillbox
