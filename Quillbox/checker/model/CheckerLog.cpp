/*
 * Defines the logging category that the checker's messages are filtered by.
 */
#include "Quillbox/checker/model/CheckerLog.h"

namespace quillbox {

Q_LOGGING_CATEGORY(checkerLog, "QuillboxMac.Checker")

} // namespace quillbox
