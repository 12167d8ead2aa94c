#pragma once

#include <QLoggingCategory>

namespace quillbox {

// The popup window's and the hot-key toggle's debug log, "QuillboxMac.MenuBar".
const QLoggingCategory &menuBarLog();

} // namespace quillbox
