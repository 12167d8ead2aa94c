/*
 * Keeps the list and the hash index in step: each index value is an iterator to the entry with
 * that key. List iterators stay valid when nodes are spliced or others are removed, so moving an
 * entry to the front needs no index update.
 */
#include "Quillbox/checker/model/SpanCache.h"

namespace quillbox {

SpanCache::SpanCache(qsizetype capacity)
    : m_capacity(capacity)
{
}

SpanCache::~SpanCache() = default;

std::optional<QList<ResolvedGrammarSpan>> SpanCache::lookup(const QString &key)
{
    const auto found = m_index.constFind(key);
    if (found == m_index.cend())
        return std::nullopt;
    m_entries.splice(m_entries.begin(), m_entries, *found);
    return m_entries.front().spans;
}

void SpanCache::insert(const QList<ResolvedGrammarSpan> &spans, const QString &key)
{
    if (const auto found = m_index.constFind(key); found != m_index.cend()) {
        m_entries.splice(m_entries.begin(), m_entries, *found);
        m_entries.front().spans = spans;
        return;
    }
    m_entries.push_front({key, spans});
    m_index.insert(key, m_entries.begin());
    while (qsizetype(m_entries.size()) > m_capacity) {
        // The index goes first, while the last node's key can still be read.
        m_index.remove(m_entries.back().text);
        m_entries.pop_back();
    }
}

void SpanCache::clear()
{
    m_entries.clear();
    m_index.clear();
}

} // namespace quillbox
