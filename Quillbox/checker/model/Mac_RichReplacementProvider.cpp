/*
 * Holds the interface's virtual destructor out of line, in one translation unit.
 */
#include "Quillbox/checker/model/Mac_RichReplacementProvider.h"

namespace quillbox {

Mac_RichReplacementProvider::~Mac_RichReplacementProvider() = default;

} // namespace quillbox
