/*
 * Gives the cancellation error a fixed text, so reading it cannot throw.
 */
#include "Quillbox/platform/concurrency/CancelledError.h"

namespace quillbox {

const char *CancelledError::what() const noexcept
{
    return "The operation was cancelled.";
}

} // namespace quillbox
