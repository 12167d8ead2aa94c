#pragma once

#include "Quillbox/platform/pasteboard/PasteboardItem.h"

#include <QList>

#include <chrono>
#include <optional>

namespace quillbox {

// Reads another program's clipboard item on an X connection of its own, so that a large item (an
// image of megabytes, handed over in increments) holds no thread but the caller's; any thread.
// The types carry the names the toolkit gives them ("text/plain" for UTF8_STRING), the selection
// protocol's own targets left out; a password manager's mark is read first and a marked item no
// further (PasteboardItem::readUnlessSecret). Every read of one item comes from the owner that
// listed its types: a new claim of the clipboard while it is read (told by XFixes) starts the read
// over, and after three such claims nothing is kept.
class X11ClipboardReader
{
public:
    // The longest wait for each answer of the clipboard's owner.
    static constexpr std::chrono::milliseconds answerTimeout{5000};

    // The item, or none when it is empty, marked secret or never held still; nothing at all when
    // the display ($DISPLAY) cannot be reached or has no XFixes.
    static std::optional<QList<PasteboardItem>> read();
};

} // namespace quillbox
