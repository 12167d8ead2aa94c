/*
 * Defines the menu bar logging category and hands it out by reference.
 */
#include "Quillbox/app/MenuBarLog.h"

namespace quillbox {

Q_LOGGING_CATEGORY(menuBarLogCategory, "QuillboxMac.MenuBar")

const QLoggingCategory &menuBarLog()
{
    return menuBarLogCategory();
}

} // namespace quillbox
