#include "Quillbox/checker/engine/CheckerLog.h"

namespace quillbox {

Q_LOGGING_CATEGORY(checkerLog, "checker.Checker")

} // namespace quillbox
