/*
 * Builds the list of alternative translations for an entry from its analysis and dictionary data,
 * adding the stored translation when another text is displayed.
 */
#include "Quillbox/library/model/LibraryDetailAlternatives.h"

#include "Quillbox/core/MergeAlternatives.h"
#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/library/model/LibraryTags.h"

#include <algorithm>

namespace quillbox {

QStringList LibraryDetailAlternatives::detailAlternatives(const Mac_LibraryEntry &entry, const QString &displayedTarget)
{
    QStringList merged = mergeAlternatives(displayedTarget, {}, entry.wordAnalysis(), entry.alternatives());
    const QString stored = trimmedWhiteSpaceAndLineBreaks(entry.targetWord);
    // An empty stored translation is never offered, and one that is already displayed needs no way
    // back.
    if (stored.isEmpty() || isSameText(displayedTarget, stored))
        return merged;
    // If the stored text is already among the alternatives, even in different case or accents, the
    // list keeps its order and gains no duplicate.
    if (std::any_of(merged.begin(), merged.end(), [&](const QString &item) { return isSameText(item, stored); }))
        return merged;
    merged.prepend(stored);
    return merged;
}

bool LibraryDetailAlternatives::isSameText(const QString &left, const QString &right)
{
    return LibraryTags::equalIgnoringCaseAndDiacritics(trimmedWhiteSpaceAndLineBreaks(left),
                                                       trimmedWhiteSpaceAndLineBreaks(right));
}

} // namespace quillbox
