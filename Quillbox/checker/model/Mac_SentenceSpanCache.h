#pragma once

#include "Quillbox/checker/model/SpanCache.h"

namespace quillbox {

// The spans of recent sentences, with ranges inside the sentence. It holds
// every sentence of a 50,000-word field with room for the edited ones, so a keystroke there asks
// the gateway only for what it changed: a check looks up every sentence of the field, and a
// cache smaller than the field would drop each sentence before its next lookup.
class Mac_SentenceSpanCache final : public SpanCache
{
public:
    Mac_SentenceSpanCache();
    Q_DISABLE_COPY(Mac_SentenceSpanCache)
};

} // namespace quillbox
