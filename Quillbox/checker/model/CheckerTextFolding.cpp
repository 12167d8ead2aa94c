/*
 * Folds text for comparison, so that " Teh " and "teh" come out equal.
 */
#include "Quillbox/checker/model/CheckerTextFolding.h"

#include "Quillbox/core/UnicodeText.h"

namespace quillbox {

QString checkerFoldedText(const QString &text)
{
    return trimmedWhiteSpaceAndLineBreaks(text).toLower();
}

} // namespace quillbox
