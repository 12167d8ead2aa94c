/*
 * Works out an entry's facets, composed tags and lower-cased texts in advance, so that a search
 * costs two substring checks.
 */
#include "Quillbox/library/LibraryEntryKeys.h"

#include "Quillbox/core/UnicodeText.h"

namespace quillbox {

LibraryEntryKeys LibraryEntryKeys::of(const Mac_LibraryEntry &entry,
                                      const std::function<QString(const QString &code)> &languageFacet)
{
    LibraryEntryKeys keys;
    keys.facets = entry.facets(languageFacet);
    keys.composedTags.reserve(entry.userTags.size());
    for (const QString &tag : entry.userTags)
        keys.composedTags.append(canonicalForm(tag));
    keys.sourceWord = entry.sourceWord.toLower();
    keys.targetWord = entry.targetWord.toLower();
    return keys;
}

bool LibraryEntryKeys::matchesSearch(const QString &query) const
{
    // The check is case-sensitive: the query "Cat" misses a stored "cat". An empty query matches
    // every entry.
    return sourceWord.contains(query) || targetWord.contains(query);
}

} // namespace quillbox
