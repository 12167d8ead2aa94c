#pragma once

#include "Quillbox/library/model/Mac_LibraryEntry.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace quillbox {

// What filtering and counting read of one entry, worked out once when the entry is made. Kept for
// every listed entry, so it holds plain lists: a hash set per entry would cost a kilobyte or more.
struct LibraryEntryKeys {
    // The entry's facets, composed, each once: its user tags in their order, then the names of
    // its languages that are not among them.
    QList<QString> facets;
    // How many of the facets, from the first, are user tags.
    qsizetype tagCount = 0;
    // Both texts lower-cased, as the search compares them.
    QString sourceWord;
    QString targetWord;

    // With the composed facet of each language code given by the lookup.
    static LibraryEntryKeys of(const Mac_LibraryEntry &entry,
                               const std::function<QString(const QString &code)> &languageFacet);
    bool hasAnyFacetOf(const QSet<QString> &composedFacets) const;
    // Whether either text contains the query, which is lower-cased already.
    bool matchesSearch(const QString &query) const;
};

} // namespace quillbox
