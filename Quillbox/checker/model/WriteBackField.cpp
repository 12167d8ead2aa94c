/*
 * Anchors the interface's virtual destructor in one translation unit.
 */
#include "Quillbox/checker/model/WriteBackField.h"

namespace quillbox {

WriteBackField::~WriteBackField() = default;

} // namespace quillbox
