/*
 * Turns grammar errors, given as quoted text with optional neighbouring words, into UTF-16 ranges
 * of the checked text. resolveGrammarSpan() lists the places where the quoted text stands on word
 * boundaries, picks one by its neighbours or its occurrence number, then widens it over text that
 * the suggestion repeats. An error that cannot be placed, or whose suggestion changes nothing but
 * outer white space, is dropped.
 */
#include "Quillbox/checker/engine/GrammarSpanResolution.h"

#include "Quillbox/core/UnicodeText.h"

namespace quillbox {

namespace {

// Letters, marks and digits of any script; a surrogate half never belongs to a word.
bool isWordUnit(QChar unit)
{
    return !unit.isSurrogate() && (unit.isLetterOrNumber() || unit.isMark());
}

// Skips back over spaces and punctuation to the nearest word: before "cat" in "the, cat" it gives
// "the". The view is empty when there is no word, and it points into text, which must outlive it.
QStringView wordBefore(const QString &text, qsizetype location)
{
    qsizetype end = location;
    while (end > 0 && !isWordUnit(text.at(end - 1)))
        --end;
    qsizetype start = end;
    while (start > 0 && isWordUnit(text.at(start - 1)))
        --start;
    return QStringView(text).mid(start, end - start);
}

QStringView wordAfter(const QString &text, qsizetype location)
{
    qsizetype start = location;
    while (start < text.size() && !isWordUnit(text.at(start)))
        ++start;
    qsizetype end = start;
    while (end < text.size() && isWordUnit(text.at(end)))
        ++end;
    return QStringView(text).mid(start, end - start);
}

} // namespace

QList<ResolvedGrammarSpan> resolveGrammarSpans(const GrammarSpansResponse &response, const QString &text)
{
    QList<ResolvedGrammarSpan> spans;
    for (const GrammarErrorSpan &error : response.errors) {
        if (std::optional<ResolvedGrammarSpan> span = resolveGrammarSpan(error, text))
            spans.append(std::move(*span));
    }
    return spans;
}

std::optional<ResolvedGrammarSpan> resolveGrammarSpan(const GrammarErrorSpan &error, const QString &text)
{
    if (error.occurrence <= 0 || error.original.isEmpty())
        return std::nullopt;
    const QString suggestion = trimmedWhiteSpaceAndLineBreaks(error.suggestion);
    if (trimmedWhiteSpaceAndLineBreaks(error.original) == suggestion)
        return std::nullopt;
    const std::optional<TextRange> found = pickContextMatch(error, text);
    if (!found)
        return std::nullopt;
    const TextRange range = extendRangeLeft(extendRangeRight(*found, error.suggestion, text), error.suggestion, text);
    const QString original = text.mid(range.location, range.length);
    // Checked again because widening can show that the suggestion is already there: in "a lot",
    // the original "a" with the suggestion "a lot" widens to the whole text.
    if (trimmedWhiteSpaceAndLineBreaks(original) == suggestion)
        return std::nullopt;
    return ResolvedGrammarSpan{range, error.type, error.message, original, error.suggestion};
}

QList<TextRange> allRangesOfOriginal(const QString &original, const QString &text)
{
    QList<TextRange> ranges;
    if (original.isEmpty())
        return ranges;
    // A boundary is asked for only at an end where the original has a word unit: "cat" is not
    // found in "category", while "," is found even between two letters.
    const bool startsOffWord = !isWordUnit(original.front());
    const bool endsInWord = isWordUnit(original.back());
    qsizetype from = 0;
    for (qsizetype found = text.indexOf(original, from); found >= 0; found = text.indexOf(original, from)) {
        const qsizetype end = found + original.size();
        const bool startOnBoundary = found == 0 || startsOffWord || !isWordUnit(text.at(found - 1));
        const bool endOnBoundary = !endsInWord || end == text.size() || !isWordUnit(text.at(end));
        if (startOnBoundary && endOnBoundary)
            ranges.append({found, original.size()});
        // Moves past rejected matches too, so ranges never overlap; the original is not empty, so
        // the search always advances.
        from = end;
    }
    return ranges;
}

std::optional<TextRange> pickContextMatch(const GrammarErrorSpan &error, const QString &text)
{
    const QList<TextRange> ranges = allRangesOfOriginal(error.original, text);
    if (ranges.isEmpty())
        return std::nullopt;
    if (error.before || error.after) {
        const auto beforeMatches = [&](const TextRange &range) {
            return error.before && wordBefore(text, range.location).compare(*error.before, Qt::CaseInsensitive) == 0;
        };
        const auto afterMatches = [&](const TextRange &range) {
            return error.after && wordAfter(text, range.end()).compare(*error.after, Qt::CaseInsensitive) == 0;
        };
        // The first pass wants every given neighbour to match, the second settles for either one.
        // In both, the earliest place wins.
        for (const TextRange &range : ranges) {
            if ((!error.before || beforeMatches(range)) && (!error.after || afterMatches(range)))
                return range;
        }
        for (const TextRange &range : ranges) {
            if (beforeMatches(range) || afterMatches(range))
                return range;
        }
    }
    // Occurrences count from 1; a number beyond the places found falls back to the first place.
    if (error.occurrence >= 1 && error.occurrence <= ranges.size())
        return ranges.at(error.occurrence - 1);
    return ranges.first();
}

TextRange extendRangeRight(TextRange range, const QString &suggestion, const QString &text)
{
    const qsizetype room = text.size() - range.end();
    for (qsizetype i = qMin(room, suggestion.size() - 1); i >= 1; --i) {
        if (QStringView(suggestion).right(i) == QStringView(text).mid(range.end(), i))
            return {range.location, range.length + i};
    }
    return range;
}

TextRange extendRangeLeft(TextRange range, const QString &suggestion, const QString &text)
{
    // The same towards the start: in "to the store", "store" with the suggestion "the shop" widens
    // to "the store".
    for (qsizetype i = qMin(range.location, suggestion.size() - 1); i >= 1; --i) {
        if (QStringView(suggestion).left(i) == QStringView(text).mid(range.location - i, i))
            return {range.location - i, range.length + i};
    }
    return range;
}

} // namespace quillbox
