#pragma once

#include "Quillbox/platform/language/TextRange.h"

#include <QList>
#include <QString>

namespace quillbox {

// Splits a field's text into the sentences the checker sends one by one.
class Mac_SentenceSegmenter
{
public:
    struct Segment {
        // UTF-16 units of the field text.
        TextRange range;
        // The sentence exactly as in the field, with the spaces that follow it.
        QString text;

        bool operator==(const Segment &other) const = default;
    };

    // The sentences in text order; a text without a sentence boundary is one segment.
    static QList<Segment> segments(const QString &text);
};

} // namespace quillbox
