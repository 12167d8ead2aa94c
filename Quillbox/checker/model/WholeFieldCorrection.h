#pragma once

#include "Quillbox/checker/model/ResolvedGrammarSpan.h"

#include <QList>

namespace quillbox {

// The field text with every finding's suggestion in place, the whole-field fix. Spans are applied
// from the end so earlier ranges stay valid; a pair of spans that overlap is left out, both of
// them, since either one applied first would move or cut the other's text.
QString correctedText(const QList<ResolvedGrammarSpan> &spans, const QString &text);

} // namespace quillbox
