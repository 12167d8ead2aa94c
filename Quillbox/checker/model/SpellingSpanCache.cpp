/*
 * Sets the capacity to 16384 pieces; SpanCache does everything else.
 */
#include "Quillbox/checker/model/SpellingSpanCache.h"

namespace quillbox {

SpellingSpanCache::SpellingSpanCache()
    : SpanCache(16384)
{
}

} // namespace quillbox
