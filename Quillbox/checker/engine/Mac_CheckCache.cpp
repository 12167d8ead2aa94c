/*
 * Sets up the checker's span cache with the fixed argument 8.
 */
#include "Quillbox/checker/engine/Mac_CheckCache.h"

namespace quillbox {

Mac_CheckCache::Mac_CheckCache()
    : SpanCache(8)
{
}

} // namespace quillbox
