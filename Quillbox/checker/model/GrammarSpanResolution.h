#pragma once

#include "Quillbox/checker/model/ResolvedGrammarSpan.h"
#include "Quillbox/core/GrammarSpansResponse.h"

#include <QList>

#include <optional>

namespace quillbox {

// The gateway quotes what is wrong and says which appearance it means; these place such a
// finding on a range of the checked sentence (UTF-16 units). Findings that cannot be placed, or
// that would change nothing, give none.

QList<ResolvedGrammarSpan> resolveGrammarSpans(const GrammarSpansResponse &response, const QString &text);
std::optional<ResolvedGrammarSpan> resolveGrammarSpan(const GrammarErrorSpan &error, const QString &text);

// Every appearance of original as whole words, in text order. The word test is waived on a side
// where original itself starts or ends with a non-word unit (", and" may follow a letter).
QList<TextRange> allRangesOfOriginal(const QString &original, const QString &text);
// The appearance whose neighbouring words match the finding's before and after, else its
// occurrence-th appearance, else the first.
std::optional<TextRange> pickContextMatch(const GrammarErrorSpan &error, const QString &text);
// Widen the range over text that the suggestion repeats after it, or before it.
TextRange extendRangeRight(TextRange range, const QString &suggestion, const QString &text);
TextRange extendRangeLeft(TextRange range, const QString &suggestion, const QString &text);

} // namespace quillbox
