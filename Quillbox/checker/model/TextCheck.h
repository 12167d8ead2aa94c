#pragma once

#include "Quillbox/checker/model/Mac_SentenceSegmenter.h"
#include "Quillbox/checker/model/ResolvedGrammarSpan.h"
#include "Quillbox/platform/accessibility/Mac_AXElement.h"
#include "Quillbox/platform/concurrency/CancellationToken.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quillbox {

class CheckerGateway;
class DeepSpanCache;
class Mac_CheckCache;
class Mac_CheckerCustomRulesStore;
class Mac_CheckerEngine;
class Mac_SentenceSpanCache;
class SpellingSpanCache;

// One check of one field text, started by the engine when its debounce ends. It splits the text into
// sentences, shows the spans the sentence cache knows and the local spelling at once, asks the gateway
// for the other sentences nearest the caret first (a first batch, then the rest, a few requests in
// flight), keeps the local spelling the gateway did not cover, caches and shows the result, and after a
// pause sends the complete sentences with the text before them to the deep pass. It shows through the
// engine, and only while its text is the engine's newest and still in the field; it ends quietly at its
// first checkpoint after its token is cancelled or the engine is gone. GUI thread only.
class TextCheck
{
public:
    using Segment = Mac_SentenceSegmenter::Segment;

    // What the check fixes before it starts.
    struct Inputs {
        QString text;
        Mac_AXElement element;
        QString language;
        QString languageName;
        QString appLanguageName;
        QSet<QString> userLanguages;
        QString keyboardLanguage;
        std::optional<qsizetype> caret;
        // The engine's count of checks when this one started: it shows only while that is the newest.
        quint64 generation = 0;
    };

    // What one sentence check gives back: its spans, and whether the gateway answered.
    struct SentenceOutcome {
        QList<ResolvedGrammarSpan> spans;
        bool ok = false;

        bool operator==(const SentenceOutcome &other) const = default;
    };

    // The engine's caches the check reads and fills.
    struct Caches {
        Mac_CheckCache &checks;
        Mac_SentenceSpanCache &sentences;
        DeepSpanCache &deep;
        std::shared_ptr<SpellingSpanCache> spelling;
    };

    static constexpr std::chrono::milliseconds deepPassDelay{800};
    static constexpr qsizetype firstBatchSize = 5;
    static constexpr int sentenceChecksInFlight = 5;
    static constexpr int deepChecksInFlight = 4;

    // The custom rules are read once the local spelling is shown.
    TextCheck(QPointer<Mac_CheckerEngine> engine, CheckerGateway &gateway, Mac_CheckerCustomRulesStore &customRules,
              Caches caches, Inputs inputs);

    // The check from the first sentence to the deep pass, its token cancelling it.
    static QCoro::Task<> performCheck(std::shared_ptr<TextCheck> check, CancellationToken token);

    // The spans with their locations moved by offset.
    static QList<ResolvedGrammarSpan> offsetSpans(const QList<ResolvedGrammarSpan> &spans, qsizetype offset);
    // The first span of each location, in order.
    static QList<ResolvedGrammarSpan> dedupeSpans(const QList<ResolvedGrammarSpan> &spans);
    // The sentence holding the caret first, then its neighbours alternately after and before it.
    static QList<Segment> orderByCaret(const QList<Segment> &segments, std::optional<qsizetype> caret);
    // The cached spans of every segment, in field coordinates; each hit becomes most recent.
    static QList<ResolvedGrammarSpan> cachedSpans(const QList<Segment> &segments, Mac_SentenceSpanCache &sentenceCache);
    // The sentences the deep pass sends: all but the last, and the last when it ends a sentence.
    static QList<Segment> completeSentences(const QList<Segment> &segments);

    // Runs check over the segments with at most limit (at least 1) in flight, starting them in
    // order; gives the results in the order the checks finished.
    template<typename Result>
    using SegmentCheck = std::function<QCoro::Task<Result>(Segment)>;
    static QCoro::Task<QList<SentenceOutcome>> runSentenceChecks(QList<Segment> segments, int limit,
                                                                 SegmentCheck<SentenceOutcome> check);
    static QCoro::Task<QList<QList<ResolvedGrammarSpan>>> runDeepChecks(QList<Segment> segments, int limit,
                                                                        SegmentCheck<QList<ResolvedGrammarSpan>> check);

private:
    // Not cancelled, the engine still here, no newer check started, and the text still in the field.
    bool isStillCurrent() const;
    void show(const QList<ResolvedGrammarSpan> &spans, bool provisional);
    // The final spans shown with their count, or the field shown clean.
    void showResult(const QList<ResolvedGrammarSpan> &spans);
    // Counts the outcome and keeps its spans when the gateway answered.
    void tally(const SentenceOutcome &outcome);

    // The stages of performCheck; each tells whether the check goes on. The local spelling shown at
    // once, with the cached spans.
    static QCoro::Task<bool> showLocalSpelling(std::shared_ptr<TextCheck> self);
    // The first batch nearest the caret, then the rest; a check all of whose sentences failed ends here
    // with the failed status.
    static QCoro::Task<bool> askGatewayNearestCaretFirst(std::shared_ptr<TextCheck> self);
    // The gateway's spans and the local spelling they do not cover, cached and shown.
    static QCoro::Task<bool> showFinalResult(std::shared_ptr<TextCheck> self);
    // The local spelling of the whole text, filtered; none once the engine is gone.
    static QCoro::Task<std::optional<QList<ResolvedGrammarSpan>>> localSpelling(std::shared_ptr<TextCheck> self,
                                                                                QString language);
    // The gateway's answers for a batch of sentences, those the cache knows counted at once.
    static QCoro::Task<> askGateway(std::shared_ptr<TextCheck> self, QList<Segment> batch);
    // The outcome of a sentence known without asking: a blank one, or one in the sentence cache.
    std::optional<SentenceOutcome> knownOutcome(const Segment &segment);
    // The hint words the sentence holds, found case-insensitively.
    QStringList spellingHintFilter(const QString &sentence) const;
    static QCoro::Task<SentenceOutcome> checkSentence(std::shared_ptr<TextCheck> self, Segment segment);
    // The local spelling the gateway's spans do not cover, as suggestions.
    QList<ResolvedGrammarSpan> leftoversOf(const QList<ResolvedGrammarSpan> &base) const;
    static QCoro::Task<> deepPass(std::shared_ptr<TextCheck> self);
    static QCoro::Task<QList<ResolvedGrammarSpan>> deepCheckSentence(std::shared_ptr<TextCheck> self, Segment segment);

    QPointer<Mac_CheckerEngine> m_engine;
    CheckerGateway &m_gateway;
    Mac_CheckerCustomRulesStore &m_customRulesStore;
    Caches m_caches;
    QStringList m_customRules;
    Inputs m_inputs;
    CancellationToken m_token;

    QList<Segment> m_segments;
    // The spans the sentence cache held for the segments when the check started.
    QList<ResolvedGrammarSpan> m_cachedSpans;
    QList<ResolvedGrammarSpan> m_localSpans;
    // The local spans' words, sent as hints with the sentences that hold them.
    QSet<QString> m_hintWords;
    QList<ResolvedGrammarSpan> m_gatewaySpans;
    int m_successes = 0;
    int m_failures = 0;
    QList<ResolvedGrammarSpan> m_leftovers;
};

} // namespace quillbox
