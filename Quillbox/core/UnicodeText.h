#pragma once

#include <QString>

namespace quillbox {

// The character classes and comparisons that the models share.

// White space: the Unicode space separators and the tab.
bool isWhiteSpace(char32_t character);
// Line breaks: LF, VT, FF, CR, NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR.
bool isLineBreak(char32_t character);
bool isWhiteSpaceOrLineBreak(char32_t character);

// Trimming removes the class from both ends only.
QString trimmedWhiteSpace(const QString &text);
QString trimmedWhiteSpaceAndLineBreaks(const QString &text);

// The composed (NFC) form, so that canonically equivalent spellings compare equal.
QString canonicalForm(const QString &text);
bool canonicallyEqual(const QString &left, const QString &right);

// User-perceived characters (grapheme clusters), the unit of the length limits on typed text.
qsizetype graphemeCount(const QString &text);
// The first `count` user-perceived characters; the whole text when it has no more.
QString leadingGraphemes(const QString &text, qsizetype count);

} // namespace quillbox
