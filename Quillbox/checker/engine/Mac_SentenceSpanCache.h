#pragma once

#include "Quillbox/checker/engine/SpanCache.h"

namespace quillbox {

// The spans of the last 128 sentences (or deep-pass keys), with ranges inside the sentence.
class Mac_SentenceSpanCache final : public SpanCache
{
public:
    Mac_SentenceSpanCache();
    Q_DISABLE_COPY(Mac_SentenceSpanCache)
};

} // namespace quillbox
