#pragma once

#include <exception>

namespace quillbox {

// The one test of whether an error means "cancelled": a CancelledError, or an error that says it
// stands for a cancellation (CancellationAware). Work that ends with such an error ended quietly.
bool isCancellation(const std::exception_ptr &error);

} // namespace quillbox
