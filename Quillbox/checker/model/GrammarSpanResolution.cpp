#include "Quillbox/checker/model/GrammarSpanResolution.h"

#include "Quillbox/core/UnicodeText.h"

#include <QStringView>

#include <algorithm>
#include <vector>

namespace quillbox {

namespace {

// Letters, marks and digits of any script; a surrogate half never belongs to a word.
bool isWordUnit(QChar unit)
{
    return !unit.isSurrogate() && (unit.isLetterOrNumber() || unit.isMark());
}

// Knuth-Morris-Pratt: for every prefix of the pattern, the length of its longest proper prefix that
// also ends it. Every search below is one pass over its text with this table.
std::vector<qsizetype> bordersOf(QStringView pattern)
{
    std::vector<qsizetype> borders(size_t(pattern.size()), 0);
    qsizetype matched = 0;
    for (qsizetype i = 1; i < pattern.size(); ++i) {
        while (matched > 0 && pattern[i] != pattern[matched])
            matched = borders[size_t(matched - 1)];
        if (pattern[i] == pattern[matched])
            ++matched;
        borders[size_t(i)] = matched;
    }
    return borders;
}

// One unit more of a search for the pattern: how much of it the text read so far now ends with.
qsizetype advance(QStringView pattern, const std::vector<qsizetype> &borders, qsizetype matched, QChar unit)
{
    while (matched > 0 && (matched == pattern.size() || pattern[matched] != unit))
        matched = borders[size_t(matched - 1)];
    return pattern[matched] == unit ? matched + 1 : matched;
}

// The length of the longest start of the pattern that ends the text.
qsizetype longestStartEnding(QStringView pattern, QStringView text)
{
    if (pattern.isEmpty())
        return 0;
    const std::vector<qsizetype> borders = bordersOf(pattern);
    qsizetype matched = 0;
    for (const QChar unit : text)
        matched = advance(pattern, borders, matched, unit);
    return matched;
}

// A run of word units, as [start, end).
struct Word {
    qsizetype start = 0;
    qsizetype end = 0;

    bool operator==(const Word &other) const = default;
};

// Whether each range's neighbouring words are the finding's before and after, in one pass over the
// text for ranges in text order. A neighbour compared once is not compared again for the next range.
class NeighbourMatcher
{
public:
    NeighbourMatcher(const QString &text, const GrammarErrorSpan &error)
        : m_text(text)
        , m_error(error)
    {
    }

    // The run of word units that ends nearest before location (empty at the start of the text).
    bool beforeMatches(qsizetype location)
    {
        if (!m_error.before)
            return false;
        for (; m_beforeScan < location; ++m_beforeScan) {
            if (!isWordUnit(m_text.at(m_beforeScan)))
                continue;
            if (m_beforeScan != m_lastWord.end)
                m_lastWord.start = m_beforeScan;
            m_lastWord.end = m_beforeScan + 1;
        }
        return matches(m_lastWord, *m_error.before, m_beforeCompared);
    }

    // The run of word units that starts nearest after location (empty at the end of the text).
    bool afterMatches(qsizetype location)
    {
        if (!m_error.after)
            return false;
        // No word unit lies between an earlier location and the word found for it.
        if (!m_nextWord || location > m_nextWord->start) {
            qsizetype start = location;
            while (start < m_text.size() && !isWordUnit(m_text.at(start)))
                ++start;
            qsizetype end = m_nextWord && start < m_nextWord->end ? m_nextWord->end : start;
            while (end < m_text.size() && isWordUnit(m_text.at(end)))
                ++end;
            m_nextWord = Word{start, end};
        }
        return matches(*m_nextWord, *m_error.after, m_afterCompared);
    }

private:
    struct Compared {
        std::optional<Word> word;
        bool matches = false;
    };

    bool matches(const Word &word, const QString &neighbour, Compared &compared) const
    {
        if (compared.word != word) {
            const QStringView units = QStringView(m_text).mid(word.start, word.end - word.start);
            // Folding is unit by unit, so equal words have equal lengths.
            compared = {word, units.size() == neighbour.size() && units.compare(neighbour, Qt::CaseInsensitive) == 0};
        }
        return compared.matches;
    }

    const QString &m_text;
    const GrammarErrorSpan &m_error;
    qsizetype m_beforeScan = 0;
    Word m_lastWord;
    Compared m_beforeCompared;
    std::optional<Word> m_nextWord;
    Compared m_afterCompared;
};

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
    if (trimmedWhiteSpaceAndLineBreaks(original) == suggestion)
        return std::nullopt;
    return ResolvedGrammarSpan{range, error.type, error.message, original, error.suggestion};
}

QList<TextRange> allRangesOfOriginal(const QString &original, const QString &text)
{
    QList<TextRange> ranges;
    if (original.isEmpty())
        return ranges;
    const bool startsOffWord = !isWordUnit(original.front());
    const bool endsInWord = isWordUnit(original.back());
    const std::vector<qsizetype> borders = bordersOf(original);
    qsizetype matched = 0;
    for (qsizetype end = 1; end <= text.size(); ++end) {
        matched = advance(original, borders, matched, text.at(end - 1));
        if (matched < original.size())
            continue;
        // The next search starts behind this appearance.
        matched = 0;
        const qsizetype found = end - original.size();
        const bool startOnBoundary = found == 0 || startsOffWord || !isWordUnit(text.at(found - 1));
        const bool endOnBoundary = !endsInWord || end == text.size() || !isWordUnit(text.at(end));
        if (startOnBoundary && endOnBoundary)
            ranges.append({found, original.size()});
    }
    return ranges;
}

std::optional<TextRange> pickContextMatch(const GrammarErrorSpan &error, const QString &text)
{
    const QList<TextRange> ranges = allRangesOfOriginal(error.original, text);
    if (ranges.isEmpty())
        return std::nullopt;
    if (error.before || error.after) {
        NeighbourMatcher neighbours(text, error);
        std::optional<TextRange> eitherMatches;
        for (const TextRange &range : ranges) {
            const bool before = neighbours.beforeMatches(range.location);
            const bool after = neighbours.afterMatches(range.end());
            if ((!error.before || before) && (!error.after || after))
                return range;
            if (!eitherMatches && (before || after))
                eitherMatches = range;
        }
        if (eitherMatches)
            return eitherMatches;
    }
    if (error.occurrence >= 1 && error.occurrence <= ranges.size())
        return ranges.at(error.occurrence - 1);
    return ranges.first();
}

TextRange extendRangeRight(TextRange range, const QString &suggestion, const QString &text)
{
    const qsizetype most = qMin(text.size() - range.end(), suggestion.size() - 1);
    if (most < 1)
        return range;
    // The longest start of the text after the range that ends the suggestion.
    const qsizetype overlap
        = longestStartEnding(QStringView(text).mid(range.end(), most), QStringView(suggestion).right(most));
    return {range.location, range.length + overlap};
}

TextRange extendRangeLeft(TextRange range, const QString &suggestion, const QString &text)
{
    const qsizetype most = qMin(range.location, suggestion.size() - 1);
    if (most < 1)
        return range;
    // The longest start of the suggestion that ends the text before the range.
    const qsizetype overlap
        = longestStartEnding(QStringView(suggestion).left(most), QStringView(text).mid(range.location - most, most));
    return {range.location - overlap, range.length + overlap};
}

} // namespace quillbox
