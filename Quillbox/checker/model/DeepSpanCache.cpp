/*
 * Builds the context and the keys under which deep-pass spans are cached.
 */
#include "Quillbox/checker/model/DeepSpanCache.h"

#include <algorithm>

namespace quillbox {

DeepSpanCache::DeepSpanCache()
    : SpanCache(16384)
{
}

QString DeepSpanCache::deepContext(const QString &text, qsizetype location)
{
    // At location 2000 the context starts at 500; at 100 it starts at 0.
    const qsizetype start = std::max<qsizetype>(0, location - deepContextLength);
    return text.mid(start, location - start);
}

QString DeepSpanCache::deepKey(const QString &context, const QString &sentence)
{
    // The separator keeps "ab" before "c" apart from "a" before "bc".
    return context + QChar(0x0001) + sentence;
}

} // namespace quillbox
