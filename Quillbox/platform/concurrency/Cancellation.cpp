/*
 * Classifies an exception by rethrowing it and seeing which handler catches it, since an
 * exception_ptr cannot be inspected directly.
 */
#include "Quillbox/platform/concurrency/Cancellation.h"

#include "Quillbox/platform/concurrency/CancellationAware.h"
#include "Quillbox/platform/concurrency/CancelledError.h"

namespace quillbox {

bool isCancellation(const std::exception_ptr &error)
{
    // Rethrowing a null pointer is undefined behaviour.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError &) {
        return true;
    } catch (const CancellationAware &caught) {
        return caught.isCancellation();
    } catch (...) {
        return false;
    }
}

} // namespace quillbox
