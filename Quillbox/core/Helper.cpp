/*
 * Reads and replaces the text on the general pasteboard through one instance created on first use.
 */
#include "Quillbox/core/Helper.h"

#include "Quillbox/platform/pasteboard/Pasteboard.h"

namespace quillbox {

Helper &Helper::shared()
{
    static Helper helper;
    return helper;
}

std::optional<QString> Helper::pasteboardString() const
{
    return Pasteboard::general().string();
}

void Helper::copyString(const QString &text)
{
    Pasteboard &pasteboard = Pasteboard::general();
    // Clearing has to come before setting; in the reverse order the new text would be wiped.
    pasteboard.clearContents();
    pasteboard.setString(text);
}

} // namespace quillbox
