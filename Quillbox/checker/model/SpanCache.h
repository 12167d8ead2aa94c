#pragma once

#include "Quillbox/checker/model/ResolvedGrammarSpan.h"

#include <QHash>
#include <QList>
#include <QString>

#include <list>
#include <optional>

namespace quillbox {

// A most-recently-used list of span lists under exact text keys, found by hash, so that a cache
// as large as a long document's sentences costs the same per lookup as a short one.
class SpanCache
{
public:
    struct Entry {
        QString text;
        QList<ResolvedGrammarSpan> spans;
    };

    // The key's spans; a hit becomes the most recent entry.
    std::optional<QList<ResolvedGrammarSpan>> lookup(const QString &key);
    // Stores the spans as the most recent entry, replacing the key's old ones and dropping the
    // least recently used entries beyond the capacity.
    void insert(const QList<ResolvedGrammarSpan> &spans, const QString &key);
    void clear();

    qsizetype capacity() const { return m_capacity; }
    // Most recent first.
    const std::list<Entry> &entries() const { return m_entries; }

protected:
    explicit SpanCache(qsizetype capacity);
    ~SpanCache();

private:
    qsizetype m_capacity;
    std::list<Entry> m_entries;
    QHash<QString, std::list<Entry>::iterator> m_index;
};

} // namespace quillbox
