#include "Quillbox/checker/engine/Mac_CheckerEngine.h"

#include "Quillbox/core/UnicodeText.h"

#include <QSet>

namespace quillbox {

bool Mac_CheckerEngine::isWordTerminator(char32_t character)
{
    static const QSet<char32_t> punctuation = [] {
        QSet<char32_t> set;
        for (const char32_t character : U".,!?;:…\"')]}»、，。！？")
            set.insert(character);
        set.remove(U'\0');
        return set;
    }();
    return punctuation.contains(character) || isWhiteSpace(character) || isLineBreak(character);
}

int Mac_CheckerEngine::completedWordCount(const QString &text)
{
    int count = 0;
    bool previousInWord = false;
    for (const char32_t character : text.toUcs4()) {
        const bool terminator = isWordTerminator(character);
        if (terminator && previousInWord)
            ++count;
        previousInWord = !terminator;
    }
    return count;
}

QList<ResolvedGrammarSpan> Mac_CheckerEngine::offsetSpans(const QList<ResolvedGrammarSpan> &spans, qsizetype offset)
{
    QList<ResolvedGrammarSpan> moved = spans;
    for (ResolvedGrammarSpan &span : moved)
        span.range.location += offset;
    return moved;
}

QList<ResolvedGrammarSpan> Mac_CheckerEngine::dedupeSpans(const QList<ResolvedGrammarSpan> &spans)
{
    QList<ResolvedGrammarSpan> kept;
    QSet<qsizetype> locations;
    for (const ResolvedGrammarSpan &span : spans) {
        if (!locations.contains(span.range.location)) {
            locations.insert(span.range.location);
            kept.append(span);
        }
    }
    return kept;
}

QList<Mac_SentenceSegmenter::Segment>
Mac_CheckerEngine::orderByCaret(const QList<Mac_SentenceSegmenter::Segment> &segments, std::optional<qsizetype> caret)
{
    if (!caret || segments.size() < 2)
        return segments;
    qsizetype start = segments.size() - 1;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (segments.at(i).range.end() >= *caret) {
            start = i;
            break;
        }
    }
    QList<Mac_SentenceSegmenter::Segment> ordered{segments.at(start)};
    for (qsizetype step = 1; ordered.size() < segments.size(); ++step) {
        if (start + step < segments.size())
            ordered.append(segments.at(start + step));
        if (start - step >= 0)
            ordered.append(segments.at(start - step));
    }
    return ordered;
}

QList<ResolvedGrammarSpan> Mac_CheckerEngine::cachedSpans(const QList<Mac_SentenceSegmenter::Segment> &segments,
                                                          Mac_SentenceSpanCache &sentenceCache)
{
    QList<ResolvedGrammarSpan> spans;
    for (const Mac_SentenceSegmenter::Segment &segment : segments) {
        if (const std::optional<QList<ResolvedGrammarSpan>> cached = sentenceCache.lookup(segment.text))
            spans.append(offsetSpans(*cached, segment.range.location));
    }
    return spans;
}

QList<Mac_SentenceSegmenter::Segment>
Mac_CheckerEngine::completeSentences(const QList<Mac_SentenceSegmenter::Segment> &segments)
{
    static const QString closers = QStringLiteral(".!?\u2026\u3002\uFF01\uFF1F");
    QList<Mac_SentenceSegmenter::Segment> complete = segments;
    if (!complete.isEmpty()) {
        const QString last = trimmedWhiteSpaceAndLineBreaks(complete.last().text);
        if (last.isEmpty() || !closers.contains(last.back()))
            complete.removeLast();
    }
    return complete;
}

QString Mac_CheckerEngine::deepContext(const QString &text, qsizetype location)
{
    const qsizetype start = std::max<qsizetype>(0, location - deepContextLength);
    return text.mid(start, location - start);
}

} // namespace quillbox
