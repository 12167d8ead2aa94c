/*
 * Sets the capacity to 16384 sentences; SpanCache does everything else.
 */
#include "Quillbox/checker/model/Mac_SentenceSpanCache.h"

namespace quillbox {

Mac_SentenceSpanCache::Mac_SentenceSpanCache()
    : SpanCache(16384)
{
}

} // namespace quillbox
