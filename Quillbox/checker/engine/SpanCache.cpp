/*
 * Keeps entries ordered by recency, so eviction is only a matter of dropping the tail.
 */
#include "Quillbox/checker/engine/SpanCache.h"

namespace quillbox {

SpanCache::SpanCache(qsizetype capacity)
    : m_capacity(capacity)
{
}

SpanCache::~SpanCache() = default;

std::optional<QList<ResolvedGrammarSpan>> SpanCache::lookup(const QString &key)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).text == key) {
            entries.move(i, 0);
            return entries.first().spans;
        }
    }
    return std::nullopt;
}

void SpanCache::insert(const QList<ResolvedGrammarSpan> &spans, const QString &key)
{
    // Must precede the prepend, or it would remove the new entry too; keys stay unique, so lookup
    // can stop at its first match.
    entries.removeIf([&](const Entry &entry) { return entry.text == key; });
    entries.prepend({key, spans});
    while (entries.size() > m_capacity)
        entries.removeLast();
}

} // namespace quillbox
