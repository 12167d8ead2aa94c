#pragma once

#include "Quillbox/platform/language/TextRange.h"

#include <QList>
#include <QString>

namespace quillbox {

// Sentence boundaries of a text, by the Unicode rules with the abbreviations of the default
// locale kept inside their sentence ("Mr. Smith" is one sentence).
class TextBoundaries
{
public:
    // Every sentence with the spaces that follow it, in text order; UTF-16 ranges of text.
    static QList<TextRange> sentences(const QString &text);
};

} // namespace quillbox
