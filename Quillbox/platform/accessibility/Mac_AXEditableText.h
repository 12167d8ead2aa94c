#pragma once

#include "Quillbox/platform/accessibility/Mac_AXElement.h"

namespace quillbox {

// Writes into another application's field through AT-SPI's editable-text and text interfaces.
// Ranges are UTF-16 units of the text the caller read; they are converted to code points here.
// Every write answers false on any failure and never throws. GUI thread only.
class Mac_AXEditableText
{
public:
    // The selected text, or the empty text at the caret; none when the field's text is unreadable.
    static std::optional<QString> selectedText(const Mac_AXElement &element);
    // Replaces the selected text (the empty range at the caret when nothing is selected) with the
    // replacement: a delete of the range and an insert at its start.
    static bool replaceSelectedText(const Mac_AXElement &element, const QString &replacement);
    // Replaces that range of the text by its offsets (a delete and an insert), leaving the selection
    // alone. When the insert fails after the delete, the deleted text goes back.
    static bool replaceRange(const Mac_AXElement &element, TextRange range, const QString &replacement);
    // Selects the range; an empty range puts the caret at its location.
    static bool setSelectedRange(const Mac_AXElement &element, TextRange range);
    // Whether the element still holds the keyboard focus, in the same process.
    static bool holdsFocus(const Mac_AXElement &element, qint64 processId);
};

} // namespace quillbox
