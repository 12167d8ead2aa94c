/*
 * Holds the out-of-line definition of WriteBackField's defaulted destructor.
 */
#include "Quillbox/checker/writeback/WriteBackField.h"

namespace quillbox {

WriteBackField::~WriteBackField() = default;

} // namespace quillbox
