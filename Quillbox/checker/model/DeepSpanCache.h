#pragma once

#include "Quillbox/checker/model/SpanCache.h"

namespace quillbox {

// The deep pass's spans of recent sentences, with ranges inside the sentence, each under the text
// before it and the sentence: a sentence is sent again only once it or what precedes it changed. As
// large as the sentence cache, for the same long fields.
class DeepSpanCache final : public SpanCache
{
public:
    static constexpr qsizetype deepContextLength = 1500;

    DeepSpanCache();
    Q_DISABLE_COPY(DeepSpanCache)

    // Up to deepContextLength UTF-16 units of the text before location.
    static QString deepContext(const QString &text, qsizetype location);
    // The key of a sentence after its context.
    static QString deepKey(const QString &context, const QString &sentence);
};

} // namespace quillbox
