/*
 * Turns the sentence ranges of TextBoundaries into segments that carry their own piece of the
 * text, passing over empty ranges.
 */
#include "Quillbox/checker/model/Mac_SentenceSegmenter.h"

#include "Quillbox/platform/language/TextBoundaries.h"

namespace quillbox {

QList<Mac_SentenceSegmenter::Segment> Mac_SentenceSegmenter::segments(const QString &text)
{
    QList<Segment> result;
    if (text.isEmpty())
        return result;
    for (const TextRange &range : TextBoundaries::sentences(text)) {
        if (range.length > 0)
            result.append({range, text.mid(range.location, range.length)});
    }
    // When no range held text, the whole text becomes one segment.
    if (result.isEmpty())
        result.append({{0, text.size()}, text});
    return result;
}

} // namespace quillbox
