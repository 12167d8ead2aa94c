#pragma once

#include "Quillbox/checker/model/SpanCache.h"

namespace quillbox {

// The final spans of the last 8 field texts the engine checked, keyed by the whole text.
class Mac_CheckCache final : public SpanCache
{
public:
    Mac_CheckCache();
    Q_DISABLE_COPY(Mac_CheckCache)
};

} // namespace quillbox
