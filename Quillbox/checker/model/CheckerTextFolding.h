#pragma once

#include <QString>

namespace quillbox {

// The form in which the checker compares words and corrections: white space and line breaks
// trimmed from both ends, lower-cased by the Unicode default mapping (no locale).
QString checkerFoldedText(const QString &text);

} // namespace quillbox
