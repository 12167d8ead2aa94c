#pragma once

#include "Quillbox/checker/engine/ResolvedGrammarSpan.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillbox {

// A short most-recently-used list of span lists under exact text keys. Linear search: the
// caches built on it hold 8 and 128 entries.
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

    qsizetype capacity() const { return m_capacity; }
    // Most recent first. The owner empties the cache by assigning an empty list.
    QList<Entry> entries;

protected:
    explicit SpanCache(qsizetype capacity);
    ~SpanCache();

private:
    qsizetype m_capacity;
};

} // namespace quillbox
