/*
 * Builds the corrected text in three passes: keep the spans that carry a suggestion, set aside
 * those that collide with another, then replace inside a copy of the text.
 */
#include "Quillbox/checker/model/WholeFieldCorrection.h"

#include <algorithm>

namespace quillbox {

QString correctedText(const QList<ResolvedGrammarSpan> &spans, const QString &text)
{
    QList<ResolvedGrammarSpan> withSuggestion;
    for (const ResolvedGrammarSpan &span : spans) {
        if (!span.suggestion.isEmpty())
            withSuggestion.append(span);
    }
    QList<ResolvedGrammarSpan> applied;
    for (qsizetype i = 0; i < withSuggestion.size(); ++i) {
        const TextRange &range = withSuggestion.at(i).range;
        const bool overlapsAnother = std::any_of(withSuggestion.begin(), withSuggestion.end(), [&](const auto &other) {
            return &other != &withSuggestion.at(i) && range.overlaps(other.range);
        });
        if (!overlapsAnother)
            applied.append(withSuggestion.at(i));
    }
    // With changes at 10 and 2, the one at 10 goes first; its new length cannot shift offset 2.
    std::stable_sort(applied.begin(), applied.end(),
                     [](const auto &left, const auto &right) { return left.range.location > right.range.location; });
    QString corrected = text;
    for (const ResolvedGrammarSpan &span : applied) {
        // A range outside the text is skipped alone; the other corrections still go in.
        if (span.range.location >= 0 && span.range.end() <= corrected.size())
            corrected.replace(span.range.location, span.range.length, span.suggestion);
    }
    return corrected;
}

} // namespace quillbox
