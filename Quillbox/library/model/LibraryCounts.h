#pragma once

#include "Quillbox/library/model/LibraryFilter.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace quillbox {

class StoreContext;

// How many entries the whole library lists under each sidebar row and under a tag filter, as the
// store counts them, equal to what the assembly of every row gives: what the window shows while
// its rows are still being read.
class LibraryCounts
{
public:
    // Counted in the store: the saved words in groups of the same languages and tags, and only the
    // recent words, with the saved words of their translations, assembled as the window assembles
    // them. None, logged, when the store cannot be read.
    static std::optional<LibraryCounts> fetch(const StoreContext &context);

    qsizetype allCount() const { return m_allCount; }
    qsizetype savedCount() const { return m_savedCount; }
    // For every facet, how many entries of All carry it.
    const QHash<QString, int> &tagCounts() const { return m_tagCounts; }
    // Every user tag of All once, in code-point order.
    const QList<QString> &tagNames() const { return m_tagNames; }
    // How many entries the filter lists; none while it searches, which only the rows can answer.
    std::optional<qsizetype> listedCount(const LibraryFilter &filter) const;

private:
    // The facets entries carry (composed, their user tags first) and how many of them are user
    // tags: entries alike in both are counted together.
    using Facets = std::pair<QList<QString>, qsizetype>;
    using Groups = QHash<Facets, qsizetype>;

    static void add(Groups &groups, const Facets &facets, qsizetype entries);
    void countTags();

    Groups m_all;
    Groups m_saved;
    qsizetype m_allCount = 0;
    qsizetype m_savedCount = 0;
    QHash<QString, int> m_tagCounts;
    QList<QString> m_tagNames;
};

} // namespace quillbox
