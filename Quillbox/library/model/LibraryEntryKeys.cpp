/*
 * Derives an entry's composed facets and lower-cased texts once, so that filtering by tag and
 * searching compare prepared values.
 */
#include "Quillbox/library/model/LibraryEntryKeys.h"

#include "Quillbox/core/UnicodeText.h"

#include <algorithm>

namespace quillbox {

LibraryEntryKeys LibraryEntryKeys::of(const Mac_LibraryEntry &entry,
                                      const std::function<QString(const QString &code)> &languageFacet)
{
    LibraryEntryKeys keys;
    // Two more than the tags, for the source and target languages.
    keys.facets.reserve(entry.userTags.size() + 2);
    for (const QString &tag : entry.userTags) {
        const QString composed = canonicalForm(tag);
        if (!keys.facets.contains(composed))
            keys.facets.append(composed);
    }
    keys.tagCount = keys.facets.size();
    for (const QString &code : {entry.sourceCode, entry.targetCode}) {
        // A language named like a user tag is not added again: tag "English" with languages
        // English and French gives two facets and a tagCount of 1.
        const QString language = languageFacet(code);
        if (!keys.facets.contains(language))
            keys.facets.append(language);
    }
    // Releases the room reserved for duplicates that were not added.
    keys.facets.squeeze();
    keys.sourceWord = entry.sourceWord.toLower();
    keys.targetWord = entry.targetWord.toLower();
    return keys;
}

bool LibraryEntryKeys::hasAnyFacetOf(const QSet<QString> &composedFacets) const
{
    return std::any_of(facets.begin(), facets.end(),
                       [&](const QString &facet) { return composedFacets.contains(facet); });
}

bool LibraryEntryKeys::matchesSearch(const QString &query) const
{
    return sourceWord.contains(query) || targetWord.contains(query);
}

} // namespace quillbox
