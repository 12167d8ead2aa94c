/*
 * Decides when typing has finished a word and prepares sentences and spans for the check passes.
 * Findings are cached relative to their sentence, so they are shifted by the sentence's start
 * before being merged, and merging keeps the first span at each location. Sentences are ordered
 * outwards from the caret, and an unfinished last one is held back from the deep pass. That pass
 * identifies a sentence by its own text and a stretch of the text before it. Positions count
 * UTF-16 units.
 */
#include "Quillbox/checker/engine/Mac_CheckerEngine.h"

#include "Quillbox/core/UnicodeText.h"

#include <QSet>

#include <algorithm>

namespace quillbox {

bool Mac_CheckerEngine::isWordTerminator(char32_t character)
{
    static const QSet<char32_t> punctuation = [] {
        QSet<char32_t> set;
        for (const char32_t character : U".,!?;:…\"')]}»、，。！？")
            set.insert(character);
        // The loop over the literal also visits its terminating null, which must not end a word.
        set.remove(U'\0');
        return set;
    }();
    return punctuation.contains(character) || isWhiteSpaceOrLineBreak(character);
}

int Mac_CheckerEngine::completedWordCount(QStringView text)
{
    // Each terminator that follows a non-terminator closes a word.
    int count = 0;
    // Starts false so that leading spaces close nothing. "Hi, you" gives 1: the comma closes Hi,
    // the space follows a terminator, and you is still open.
    bool previousInWord = false;
    for (const char32_t character : text.toUcs4()) {
        const bool terminator = isWordTerminator(character);
        if (terminator && previousInWord)
            ++count;
        previousInWord = !terminator;
    }
    return count;
}

bool Mac_CheckerEngine::closesAWord(const QString &before, const QString &after)
{
    // A word is closed by a pair of characters; the pairs inside the common start and the common
    // end are the same in both texts, so only the pairs around the change are counted, with one
    // character of the common parts on each side.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = std::mismatch(before.begin(), before.begin() + shorter, after.begin()).first - before.begin();
    // Steps back so that the common start does not end inside a surrogate pair.
    if (prefix > 0 && before.at(prefix - 1).isHighSurrogate())
        --prefix;
    // Limited to what the prefix left over, so the two parts can't overlap: from "aa" to "aaa" the
    // prefix is 2 and the suffix 0.
    qsizetype suffix
        = std::mismatch(before.rbegin(), before.rbegin() + (shorter - prefix), after.rbegin()).first - before.rbegin();
    if (suffix > 0 && before.at(before.size() - suffix).isLowSurrogate())
        --suffix;
    // From "the cat" to "the cat " the prefix is 7, so the slices are "t" and "t ", with counts 0
    // and 1: a word was closed.
    const auto changed = [&](const QString &text) {
        qsizetype start = prefix;
        if (start > 0)
            start -= start > 1 && text.at(start - 1).isLowSurrogate() && text.at(start - 2).isHighSurrogate() ? 2 : 1;
        qsizetype end = text.size() - suffix;
        if (end < text.size())
            end += end + 1 < text.size() && text.at(end).isHighSurrogate() && text.at(end + 1).isLowSurrogate() ? 2 : 1;
        return QStringView(text).mid(start, end - start);
    };
    return completedWordCount(changed(before)) < completedWordCount(changed(after));
}

QList<ResolvedGrammarSpan> Mac_CheckerEngine::offsetSpans(const QList<ResolvedGrammarSpan> &spans, qsizetype offset)
{
    QList<ResolvedGrammarSpan> moved = spans;
    for (ResolvedGrammarSpan &span : moved)
        span.range.location += offset;
    return moved;
}

// Only equal starts count as duplicates, so callers put the spans they prefer first.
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
    // Used when the caret lies beyond the end of every segment.
    qsizetype start = segments.size() - 1;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        // A caret on the border belongs to the earlier sentence: with an end of 10 and a caret at
        // 10, that one is chosen.
        if (segments.at(i).range.end() >= *caret) {
            start = i;
            break;
        }
    }
    QList<Mac_SentenceSegmenter::Segment> ordered{segments.at(start)};
    // Alternates after and before: with 5 segments and start 2 the order is 2, 3, 1, 4, 0.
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
        // Trimmed first, so a space typed after the full stop does not make the sentence
        // incomplete.
        const QString last = trimmedWhiteSpaceAndLineBreaks(complete.last().text);
        if (last.isEmpty() || !closers.contains(last.back()))
            complete.removeLast();
    }
    return complete;
}

QString Mac_CheckerEngine::deepContext(const QString &text, qsizetype location)
{
    // Shorter near the beginning of the text, and empty for a sentence at 0.
    const qsizetype start = std::max<qsizetype>(0, location - deepContextLength);
    return text.mid(start, location - start);
}

QString Mac_CheckerEngine::deepKey(const QString &context, const QString &sentence)
{
    // The separator keeps "ab" with "c" apart from "a" with "bc".
    return context + QChar(0x0001) + sentence;
}

} // namespace quillbox
