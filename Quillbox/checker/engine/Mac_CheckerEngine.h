#pragma once

#include "Quillbox/checker/engine/Mac_SentenceSegmenter.h"
#include "Quillbox/checker/engine/ResolvedGrammarSpan.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillbox {

class Mac_SentenceSpanCache;

// The system-wide writing checker. So far: the sentence helpers its check is built from.
class Mac_CheckerEngine
{
public:
    // What one sentence check gives back: its spans, and whether the gateway answered.
    struct SentenceOutcome {
        QList<ResolvedGrammarSpan> spans;
        bool ok = false;

        bool operator==(const SentenceOutcome &other) const = default;
    };

    // The characters after which a word counts as finished: closing punctuation and quotes of
    // Western and CJK text, and every space and line break.
    static bool isWordTerminator(char32_t character);
    // How many words of the text a terminator has already closed.
    static int completedWordCount(const QString &text);
    // The spans with their locations moved by offset.
    static QList<ResolvedGrammarSpan> offsetSpans(const QList<ResolvedGrammarSpan> &spans, qsizetype offset);
    // The first span of each location, in order.
    static QList<ResolvedGrammarSpan> dedupeSpans(const QList<ResolvedGrammarSpan> &spans);
    // The sentence holding the caret first, then its neighbours alternately after and before it.
    static QList<Mac_SentenceSegmenter::Segment> orderByCaret(const QList<Mac_SentenceSegmenter::Segment> &segments,
                                                              std::optional<qsizetype> caret);
    // The cached spans of every segment, in field coordinates; each hit becomes most recent.
    static QList<ResolvedGrammarSpan> cachedSpans(const QList<Mac_SentenceSegmenter::Segment> &segments,
                                                  Mac_SentenceSpanCache &sentenceCache);
};

} // namespace quillbox
