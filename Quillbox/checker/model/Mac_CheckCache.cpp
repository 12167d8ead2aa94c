/*
 * Fixes the capacity handed to the shared span cache at eight.
 */
#include "Quillbox/checker/model/Mac_CheckCache.h"

namespace quillbox {

Mac_CheckCache::Mac_CheckCache()
    : SpanCache(8)
{
}

} // namespace quillbox
