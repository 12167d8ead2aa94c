#pragma once

#include "Quillbox/library/Mac_LibraryEntry.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace quillbox {

// What filtering and counting read of one entry, worked out once when the entry is made.
struct LibraryEntryKeys {
    // The entry's facets, composed.
    QSet<QString> facets;
    // The entry's user tags, composed, in their order.
    QList<QString> composedTags;
    // Both texts lower-cased, as the search compares them.
    QString sourceWord;
    QString targetWord;

    // With the composed facet of each language code given by the lookup.
    static LibraryEntryKeys of(const Mac_LibraryEntry &entry,
                               const std::function<QString(const QString &code)> &languageFacet);
    // Whether either text contains the query, which is lower-cased already.
    bool matchesSearch(const QString &query) const;
};

} // namespace quillbox
