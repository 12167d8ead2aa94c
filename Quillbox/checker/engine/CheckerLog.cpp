/*
 * Defines the logging category that the checker's messages go through.
 */
#include "Quillbox/checker/engine/CheckerLog.h"

namespace quillbox {

Q_LOGGING_CATEGORY(checkerLog, "QuillboxMac.Checker")

} // namespace quillbox
