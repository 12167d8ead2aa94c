#pragma once

#include "Quillbox/platform/language/TextRange.h"

#include <QString>

#include <optional>

namespace quillbox {

// The other application's field as the text writer sees it. Reads answer none on any failure.
class WriteBackField
{
public:
    virtual ~WriteBackField();

    // The selected text; the empty text when only the caret stands in the field.
    virtual std::optional<QString> selectedText() = 0;
    virtual std::optional<QString> value() = 0;
    // Replaces the selected text; the outcome shows only in what the field reads afterwards.
    virtual void setSelectedText(const QString &replacement) = 0;
    virtual void setSelectedRange(TextRange range) = 0;
    // Replaces that range of the text without touching the selection, where the field offers a
    // write by offsets; false when it does not, or the write failed (the text is then as it was).
    virtual bool replaceRange(TextRange range, const QString &replacement) = 0;
    // Whether the field still holds the keyboard focus in the process it had when the write began.
    virtual bool holdsFocus() = 0;
    // The process of the application the field belongs to; none when it cannot be told.
    virtual std::optional<qint64> processId() = 0;
    // The id the application rules know the field's application by.
    virtual std::optional<QString> applicationId() = 0;
};

} // namespace quillbox
