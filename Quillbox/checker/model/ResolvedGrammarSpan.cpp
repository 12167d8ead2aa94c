/*
 * Builds the identity text: location 4, length 3 and "the" give "4-3-the".
 */
#include "Quillbox/checker/model/ResolvedGrammarSpan.h"

namespace quillbox {

QString ResolvedGrammarSpan::id() const
{
    return QString::number(range.location) + u'-' + QString::number(range.length) + u'-' + suggestion;
}

} // namespace quillbox
