#pragma once

#include "Quillbox/checker/model/SpanCache.h"

namespace quillbox {

// The local spelling findings of recent pieces of text, under the piece and the dictionaries it was
// read with, so that a keystroke scans only the piece it changed. Only the spelling worker touches it.
class SpellingSpanCache final : public SpanCache
{
public:
    SpellingSpanCache();
    Q_DISABLE_COPY(SpellingSpanCache)
};

} // namespace quillbox
