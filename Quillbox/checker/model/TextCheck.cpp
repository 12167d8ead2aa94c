/*
 * Carries one check of a text from a first draft to its final result, in coroutines that share the
 * TextCheck by shared pointer so that it outlives their suspensions. Cached and local spelling
 * spans are shown provisionally, the gateway is asked starting near the caret, the combined result
 * is cached and shown, and after a delay a deeper pass may extend it. A stage that answers false
 * ends the check. The sentence and deep caches hold ranges relative to their sentence, which are
 * shifted to field positions when read.
 */
#include "Quillbox/checker/model/TextCheck.h"

#include "Quillbox/checker/model/CheckerGateway.h"
#include "Quillbox/checker/model/CheckerLog.h"
#include "Quillbox/checker/model/DeepSpanCache.h"
#include "Quillbox/checker/model/GrammarSpanResolution.h"
#include "Quillbox/checker/model/Mac_CheckCache.h"
#include "Quillbox/checker/model/Mac_CheckerCustomRulesStore.h"
#include "Quillbox/checker/model/Mac_CheckerEngine.h"
#include "Quillbox/checker/model/Mac_LocalSpellChecker.h"
#include "Quillbox/checker/model/Mac_SentenceSpanCache.h"
#include "Quillbox/checker/model/SpellingSpanCache.h"
#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/platform/concurrency/MainQueue.h"
#include "Quillbox/platform/concurrency/SleepAwaiter.h"

#include <algorithm>
#include <coroutine>

namespace quillbox {

namespace {

using Segment = TextCheck::Segment;

// A window of at most limit checks in flight over the segments, started in order; results are
// kept in the order the checks finish.
template<typename Result>
struct WindowState {
    QList<Segment> segments;
    int limit = 1;
    TextCheck::SegmentCheck<Result> check;
    QList<Result> results;
    // Segments before this index have been started, the others have not.
    qsizetype next = 0;
    int running = 0;
    // Stops launch from nesting: a thousand checks that finish at once run in one loop, not a
    // thousand calls deep.
    bool launching = false;
    // The suspended runWindow; null until it waits and again once it has been resumed.
    std::coroutine_handle<> waiter;

    // Both halves are needed: after the last segment has started, checks may still be running, and
    // between two checks none may be running while segments remain.
    bool isDone() const { return running == 0 && next == segments.size(); }
};

// Declared ahead because runChild and launch call each other.
template<typename Result>
void launch(const std::shared_ptr<WindowState<Result>> &state);

// launch does not keep the returned task, so the state stays alive through the shared pointer in
// this coroutine's own frame.
template<typename Result>
QCoro::Task<> runChild(std::shared_ptr<WindowState<Result>> state, Segment segment)
{
    QCoro::Task<Result> checking = state->check(std::move(segment));
    Result result = co_await std::move(checking);
    // The result is stored before the count drops, because launch may then find the window done
    // and wake the waiter, which reads the results.
    state->results.append(std::move(result));
    --state->running;
    launch(state);
}

template<typename Result>
void launch(const std::shared_ptr<WindowState<Result>> &state)
{
    // A check that finishes without suspending comes back here: the loop below starts its successor.
    if (state->launching)
        return;
    state->launching = true;
    while (state->running < state->limit && state->next < state->segments.size()) {
        // Counted before the call, since a check that finishes without suspending lowers the count
        // inside it. With limit 2 and five segments, 0 and 1 start first, and each finish lets in
        // the next one until the index reaches 5.
        ++state->running;
        runChild(state, state->segments.at(state->next++));
    }
    state->launching = false;
    // There is no waiter when the last check finishes before runWindow awaits; await_ready is then
    // true and nothing needs resuming.
    if (state->isDone() && state->waiter) {
        // Posted so that the waiter does not run inside the last check's call. The exchange
        // empties the handle first, so it cannot be resumed twice.
        MainQueue::post([state] {
            if (const std::coroutine_handle<> waiter = std::exchange(state->waiter, nullptr))
                waiter.resume();
        });
    }
}

template<typename Result>
struct WindowDone {
    std::shared_ptr<WindowState<Result>> state;

    bool await_ready() const noexcept { return state->isDone(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
    void await_resume() const noexcept { }
};

template<typename Result>
QCoro::Task<QList<Result>> runWindow(QList<Segment> segments, int limit, TextCheck::SegmentCheck<Result> check)
{
    if (segments.isEmpty())
        co_return QList<Result>();
    auto state = std::make_shared<WindowState<Result>>();
    state->segments = std::move(segments);
    // A limit of 0 would start nothing and leave the await below without an end, so at least one
    // check runs at a time.
    state->limit = std::max(limit, 1);
    state->check = std::move(check);
    launch(state);
    // A named awaiter: GCC 12 destroys a temporary one twice when it does not suspend.
    WindowDone<Result> done{state};
    co_await done;
    QList<Result> results = state->results;
    co_return results;
}

// Ranges that only touch do not overlap: 0 to 5 and 5 to 8 give a smallest end of 5 and a largest
// start of 5, and 5 is not greater than 5.
bool overlaps(TextRange left, TextRange right)
{
    return std::min(left.end(), right.end()) > std::max(left.location, right.location);
}

// Types and ranges only: what the user wrote never reaches the log.
QString describe(const QList<ResolvedGrammarSpan> &spans)
{
    QStringList parts;
    for (const ResolvedGrammarSpan &span : spans)
        parts.append(QStringLiteral("%1@%2+%3").arg(span.type).arg(span.range.location).arg(span.range.length));
    return parts.join(QStringLiteral(", "));
}

} // namespace

TextCheck::TextCheck(QPointer<Mac_CheckerEngine> engine, CheckerGateway &gateway,
                     Mac_CheckerCustomRulesStore &customRules, Caches caches, Inputs inputs)
    : m_engine(std::move(engine))
    , m_gateway(gateway)
    , m_customRulesStore(customRules)
    , m_caches(std::move(caches))
    , m_inputs(std::move(inputs))
{
}

// Outcomes come back in finishing order, so a caller cannot pair them with the segments by index;
// their spans must already carry field positions.
QCoro::Task<QList<TextCheck::SentenceOutcome>> TextCheck::runSentenceChecks(QList<Segment> segments, int limit,
                                                                            SegmentCheck<SentenceOutcome> check)
{
    return runWindow<SentenceOutcome>(std::move(segments), limit, std::move(check));
}

QCoro::Task<QList<QList<ResolvedGrammarSpan>>> TextCheck::runDeepChecks(QList<Segment> segments, int limit,
                                                                        SegmentCheck<QList<ResolvedGrammarSpan>> check)
{
    return runWindow<QList<ResolvedGrammarSpan>>(std::move(segments), limit, std::move(check));
}

// The engine is tested first because the last test calls it. This has to be asked again after each
// suspension that comes before a display change, as the user may have typed in between.
bool TextCheck::isStillCurrent() const
{
    return m_engine && !m_token.isCancelled() && m_engine->isStillCurrent(m_inputs.generation, m_inputs.text);
}

// Uses the engine without a test of its own: call it only where the engine is known to exist and
// nothing has been awaited since.
void TextCheck::show(const QList<ResolvedGrammarSpan> &spans, bool provisional)
{
    m_engine->showFindings({m_inputs.element, m_inputs.text, spans, provisional});
}

// The callers insert the spans into the check cache before this call, because localizeMessages
// looks them up there by text and ends at once when it finds none.
void TextCheck::showResult(const QList<ResolvedGrammarSpan> &spans)
{
    show(spans, false);
    m_engine->publishStatus(Mac_CheckerStatus::issues(int(spans.size())), m_inputs.element);
    m_engine->startLocalization(m_inputs.text, m_inputs.element);
}

// An answer without findings is a success too. The two counts later tell a text without problems
// from a gateway that did not answer.
void TextCheck::tally(const SentenceOutcome &outcome)
{
    if (outcome.ok) {
        ++m_successes;
        m_gatewaySpans.append(outcome.spans);
    } else {
        ++m_failures;
    }
}

QCoro::Task<> TextCheck::performCheck(std::shared_ptr<TextCheck> check, CancellationToken token)
{
    // Token and segments are set before the first stage starts, since the spelling scan and the
    // stages after it read them from the object.
    check->m_token = std::move(token);
    check->m_segments = Mac_SentenceSegmenter::segments(check->m_inputs.text);
    check->m_cachedSpans = cachedSpans(check->m_segments, check->m_caches.sentences);
    QCoro::Task<bool> spelling = showLocalSpelling(check);
    if (const bool goesOn = co_await std::move(spelling); !goesOn)
        co_return;
    QCoro::Task<bool> asking = askGatewayNearestCaretFirst(check);
    if (const bool goesOn = co_await std::move(asking); !goesOn)
        co_return;
    QCoro::Task<bool> finishing = showFinalResult(check);
    if (const bool goesOn = co_await std::move(finishing); !goesOn)
        co_return;
    QCoro::Task<> deep = deepPass(check);
    co_await std::move(deep);
}

// Answers false when the engine is gone or the text is no longer current, and true with the hint
// words and custom rules ready for the gateway requests.
QCoro::Task<bool> TextCheck::showLocalSpelling(std::shared_ptr<TextCheck> self)
{
    QCoro::Task<std::optional<QList<ResolvedGrammarSpan>>> scan = localSpelling(self, self->m_inputs.language);
    const std::optional<QList<ResolvedGrammarSpan>> local = co_await std::move(scan);
    if (!local || !self->isStillCurrent())
        co_return false;
    self->m_localSpans = *local;
    // Cached spans come first because dedupeSpans keeps the first span at a location: a known
    // gateway finding wins over the local one on the same word.
    const QList<ResolvedGrammarSpan> provisional = self->m_engine->spansToShow(
        dedupeSpans(self->m_cachedSpans + self->m_localSpans), self->m_inputs.element, self->m_inputs.text);
    if (!provisional.isEmpty())
        self->show(provisional, true);
    // Must be filled before the gateway is asked: spellingHintFilter picks each sentence's hints
    // from these words.
    for (const ResolvedGrammarSpan &span : std::as_const(self->m_localSpans))
        self->m_hintWords.insert(span.original);
    // Read once, so the ordinary and the deep requests of this check carry the same rules.
    self->m_customRules = self->m_customRulesStore.enabledInstructions();
    co_return true;
}

QCoro::Task<bool> TextCheck::askGatewayNearestCaretFirst(std::shared_ptr<TextCheck> self)
{
    const QList<Segment> ordered = orderByCaret(self->m_segments, self->m_inputs.caret);
    // For a text of no more than firstBatchSize sentences this takes them all; the rest is then
    // empty and one round is enough.
    QCoro::Task<> first = askGateway(self, ordered.mid(0, firstBatchSize));
    co_await std::move(first);
    if (!self->isStillCurrent())
        co_return false;
    if (const QList<Segment> rest = ordered.mid(firstBatchSize); !rest.isEmpty()) {
        // The two lists can repeat each other, because a sentence answered from the cache is
        // tallied into the gateway spans as well. dedupeSpans removes the repeats.
        const QList<ResolvedGrammarSpan> soFar = self->m_engine->spansToShow(
            dedupeSpans(self->m_cachedSpans + self->m_gatewaySpans), self->m_inputs.element, self->m_inputs.text);
        if (!soFar.isEmpty())
            self->show(soFar, true);
        QCoro::Task<> asked = askGateway(self, rest);
        co_await std::move(asked);
    }
    // A deleted engine or a cancelled check ends here without a log line; a text that is merely
    // outdated is still logged and stops at the next test.
    if (!self->m_engine || self->m_token.isCancelled())
        co_return false;
    qCDebug(checkerLog).noquote() << "AI spans:" << self->m_successes << "answered," << self->m_failures << "failed: ["
                                  << describe(self->m_gatewaySpans) << "]";
    if (!self->isStillCurrent())
        co_return false;
    // Blank and cached sentences count as successes, so the check fails only when nothing was
    // answered: 3 answered and 2 failed goes on, 0 answered and 2 failed stops.
    if (self->m_successes == 0 && self->m_failures > 0) {
        // What was drawn provisionally stays; nothing is cached, so the text is asked again later.
        self->m_engine->publishStatus(Mac_CheckerStatus::failed(), self->m_inputs.element);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> TextCheck::showFinalResult(std::shared_ptr<TextCheck> self)
{
    const Inputs &inputs = self->m_inputs;
    // The scan in the text's language is reused when the keyboard has the same language. Otherwise
    // a second scan in the keyboard's language replaces it as the base and is not added to it.
    QList<ResolvedGrammarSpan> base = self->m_localSpans;
    if (inputs.language != inputs.keyboardLanguage) {
        QCoro::Task<std::optional<QList<ResolvedGrammarSpan>>> keyboardScan
            = localSpelling(self, inputs.keyboardLanguage);
        const std::optional<QList<ResolvedGrammarSpan>> keyboard = co_await std::move(keyboardScan);
        if (!keyboard)
            co_return false;
        base = *keyboard;
    }
    // Kept in the object because deepPass merges the same leftovers again.
    self->m_leftovers = self->leftoversOf(base);
    const QList<ResolvedGrammarSpan> finalSpans = self->m_gatewaySpans + self->m_leftovers;
    // Stored as it was before spansToShow, and before the test for a newer text: the result
    // belongs to this text even if the field has moved on.
    self->m_caches.checks.insert(finalSpans, inputs.text);
    // The second spelling pass was awaited: a newer check, or a newer text, may be showing by now.
    if (inputs.language != inputs.keyboardLanguage && !self->isStillCurrent())
        co_return false;

    const QList<ResolvedGrammarSpan> shown = self->m_engine->spansToShow(finalSpans, inputs.element, inputs.text);
    if (!shown.isEmpty()) {
        self->showResult(shown);
    } else {
        // Provisional findings may still be on display, so an empty result has to clear them.
        self->m_engine->clearFindings();
        self->m_engine->publishStatus(Mac_CheckerStatus::clean(), inputs.element);
    }
    co_return true;
}

// No value means the engine went away during the scan; an empty list means that nothing was left
// to flag after filterSpans.
QCoro::Task<std::optional<QList<ResolvedGrammarSpan>>> TextCheck::localSpelling(std::shared_ptr<TextCheck> self,
                                                                                QString language)
{
    QCoro::Task<QList<ResolvedGrammarSpan>> scan
        = Mac_LocalSpellChecker::spans(self->m_inputs.text, self->m_segments, std::move(language),
                                       self->m_inputs.userLanguages, self->m_caches.spelling);
    const QList<ResolvedGrammarSpan> spans = co_await std::move(scan);
    if (!self->m_engine)
        co_return std::nullopt;
    co_return self->m_engine->filterSpans(spans);
}

QCoro::Task<> TextCheck::askGateway(std::shared_ptr<TextCheck> self, QList<Segment> batch)
{
    // A keystroke in a long field leaves nearly every sentence in the cache: those are counted at
    // once, and only the others become checks.
    QList<Segment> unanswered;
    for (const Segment &segment : batch) {
        if (const std::optional<SentenceOutcome> known = self->knownOutcome(segment))
            self->tally(*known);
        else
            unanswered.append(segment);
    }
    // With nothing unanswered, the window returns an empty list without waiting.
    QCoro::Task<QList<SentenceOutcome>> checks
        = runSentenceChecks(unanswered, sentenceChecksInFlight,
                            [self](Segment segment) { return checkSentence(self, std::move(segment)); });
    for (const SentenceOutcome &outcome : co_await std::move(checks))
        self->tally(outcome);
}

// Answers without a request where it can. A blank sentence counts as answered with no findings. A
// cached one is shifted to its place: a span at 4 in a sentence that starts at 100 comes out at
// 104. The key is the exact text, so "Hi." and "Hi. " are separate entries.
std::optional<TextCheck::SentenceOutcome> TextCheck::knownOutcome(const Segment &segment)
{
    if (trimmedWhiteSpaceAndLineBreaks(segment.text).isEmpty())
        return SentenceOutcome{{}, true};
    if (const std::optional<QList<ResolvedGrammarSpan>> cached = m_caches.sentences.lookup(segment.text))
        return SentenceOutcome{offsetSpans(*cached, segment.range.location), true};
    return std::nullopt;
}

// Matches parts of words and ignores case, so "cat" is also sent as a hint for a sentence with
// "Concatenate".
QStringList TextCheck::spellingHintFilter(const QString &sentence) const
{
    QStringList hints;
    for (const QString &word : m_hintWords) {
        if (sentence.contains(word, Qt::CaseInsensitive))
            hints.append(word);
    }
    return hints;
}

QCoro::Task<TextCheck::SentenceOutcome> TextCheck::checkSentence(std::shared_ptr<TextCheck> self, Segment segment)
{
    // Reported as a success so that a vanished engine does not count as a gateway failure; the
    // caller finds the engine gone and stops.
    if (!self->m_engine)
        co_return SentenceOutcome{{}, true};
    // Looked up again because time may have passed since askGateway did so: if the same sentence
    // stands twice in the text and the first copy has been answered by now, the second needs no
    // request.
    if (const std::optional<SentenceOutcome> known = self->knownOutcome(segment))
        co_return *known;
    const Inputs &inputs = self->m_inputs;
    QCoro::Task<std::optional<GrammarSpansResponse>> request
        = self->m_gateway.grammarSpans({segment.text, QString(), inputs.languageName, inputs.appLanguageName,
                                        self->spellingHintFilter(segment.text), self->m_customRules},
                                       self->m_token);
    const std::optional<GrammarSpansResponse> response = co_await std::move(request);
    if (!self->m_engine)
        co_return SentenceOutcome{{}, true};
    // A failure is not cached, so the next check asks for this sentence again.
    if (!response)
        co_return SentenceOutcome{{}, false};
    QList<ResolvedGrammarSpan> kept;
    for (const ResolvedGrammarSpan &span : resolveGrammarSpans(*response, segment.text)) {
        // A single misspelled word is the device's to flag: it comes back as a leftover suggestion.
        const QString word = trimmedWhiteSpaceAndLineBreaks(span.original);
        // All conditions must hold for a span to be skipped: "teh" is left out if the local
        // checker also calls it misspelled, while "teh cat" stays because of its space.
        if (span.type == u"Spelling" && !word.isEmpty() && !word.contains(u' ')
            && Mac_LocalSpellChecker::isMisspelled(word, inputs.language, inputs.userLanguages))
            continue;
        kept.append(span);
    }
    // Stored before the shift, with ranges inside the sentence, so the entry still fits after text
    // typed earlier in the field has moved the sentence.
    self->m_caches.sentences.insert(kept, segment.text);
    co_return SentenceOutcome{offsetSpans(kept, segment.range.location), true};
}

// One shared unit is enough for the gateway's finding to win: a local span from 10 to 14 is
// dropped beside a gateway span from 12 to 18. Those that remain are rebuilt as "Suggestion" with
// an empty message, whatever type and message they had.
QList<ResolvedGrammarSpan> TextCheck::leftoversOf(const QList<ResolvedGrammarSpan> &base) const
{
    QList<ResolvedGrammarSpan> leftovers;
    for (const ResolvedGrammarSpan &span : base) {
        const bool covered
            = std::any_of(m_gatewaySpans.begin(), m_gatewaySpans.end(),
                          [&](const ResolvedGrammarSpan &other) { return overlaps(span.range, other.range); });
        if (!covered)
            leftovers.append({span.range, QStringLiteral("Suggestion"), QString(), span.original, span.suggestion});
    }
    return leftovers;
}

QCoro::Task<> TextCheck::deepPass(std::shared_ptr<TextCheck> self)
{
    SleepAwaiter delay = sleep(deepPassDelay, self->m_token);
    co_await delay;
    // A check overtaken during the delay stops here, before it sends a deep request.
    if (!self->isStillCurrent())
        co_return;
    const QString &text = self->m_inputs.text;
    // The sentences of a long field are nearly all answered from the cache, here and at once; only
    // the others become checks.
    QList<ResolvedGrammarSpan> deepSpans;
    QList<Segment> asked;
    for (const Segment &segment : completeSentences(self->m_segments)) {
        // The key must be built exactly as in deepCheckSentence, from context and sentence, or the
        // answers stored there would not be found here.
        const std::optional<QList<ResolvedGrammarSpan>> cached = self->m_caches.deep.lookup(
            DeepSpanCache::deepKey(DeepSpanCache::deepContext(text, segment.range.location), segment.text));
        if (cached)
            deepSpans.append(offsetSpans(*cached, segment.range.location));
        else
            asked.append(segment);
    }
    QCoro::Task<QList<QList<ResolvedGrammarSpan>>> deepChecks = runDeepChecks(
        asked, deepChecksInFlight, [self](Segment segment) { return deepCheckSentence(self, std::move(segment)); });
    const QList<QList<ResolvedGrammarSpan>> lists = co_await std::move(deepChecks);
    if (!self->isStillCurrent())
        co_return;
    for (const QList<ResolvedGrammarSpan> &list : lists)
        deepSpans.append(list);
    qCDebug(checkerLog).noquote() << "deep spans: [" << describe(deepSpans) << "]";
    // Without deep findings the result from showFinalResult stands, on display and in the cache.
    if (deepSpans.isEmpty())
        co_return;
    // The order sets the priority at a shared location: the ordinary gateway finding first, then
    // the deep one, then the local leftover.
    const QList<ResolvedGrammarSpan> merged = dedupeSpans(self->m_gatewaySpans + deepSpans + self->m_leftovers);
    const QList<ResolvedGrammarSpan> shown = self->m_engine->spansToShow(merged, self->m_inputs.element, text);
    if (shown.isEmpty())
        co_return;
    // Stored under the same text as the result of showFinalResult, so a later lookup can find the
    // deep findings too, and stored before showResult, which starts the localization that reads
    // it.
    self->m_caches.checks.insert(merged, text);
    self->showResult(shown);
}

// A failed request gives an empty list, the same as no findings, and the status is not touched.
// Only a real answer is cached, so a failed sentence can be asked again.
QCoro::Task<QList<ResolvedGrammarSpan>> TextCheck::deepCheckSentence(std::shared_ptr<TextCheck> self, Segment segment)
{
    if (!self->m_engine || trimmedWhiteSpaceAndLineBreaks(segment.text).isEmpty())
        co_return QList<ResolvedGrammarSpan>();
    const Inputs &inputs = self->m_inputs;
    const QString context = DeepSpanCache::deepContext(inputs.text, segment.range.location);
    const QString key = DeepSpanCache::deepKey(context, segment.text);
    if (const std::optional<QList<ResolvedGrammarSpan>> cached = self->m_caches.deep.lookup(key))
        co_return offsetSpans(*cached, segment.range.location);
    QCoro::Task<std::optional<GrammarSpansResponse>> request = self->m_gateway.deepGrammarSpans(
        {segment.text, context, inputs.languageName, inputs.appLanguageName, {}, self->m_customRules}, self->m_token);
    const std::optional<GrammarSpansResponse> response = co_await std::move(request);
    if (!self->m_engine || !response)
        co_return QList<ResolvedGrammarSpan>();
    const QList<ResolvedGrammarSpan> resolved = resolveGrammarSpans(*response, segment.text);
    self->m_caches.deep.insert(resolved, key);
    co_return offsetSpans(resolved, segment.range.location);
}

// Works on a copy, so the caller's list keeps its ranges relative to the sentence.
QList<ResolvedGrammarSpan> TextCheck::offsetSpans(const QList<ResolvedGrammarSpan> &spans, qsizetype offset)
{
    QList<ResolvedGrammarSpan> moved = spans;
    for (ResolvedGrammarSpan &span : moved)
        span.range.location += offset;
    return moved;
}

// Only the start counts: of spans at 4 with lengths 3 and 10 the first in the list stays, while
// spans that start apart both stay even if they overlap. Callers therefore put the preferred
// source first.
QList<ResolvedGrammarSpan> TextCheck::dedupeSpans(const QList<ResolvedGrammarSpan> &spans)
{
    QList<ResolvedGrammarSpan> kept;
    QSet<qsizetype> locations;
    for (const ResolvedGrammarSpan &span : spans) {
        if (!locations.contains(span.range.location)) {
            locations.insert(span.range.location);
            kept.append(span);
        }
    }
    return kept;
}

// Walks outwards from the caret's segment, the following one before the preceding one: with five
// segments and the caret in number 1, the order is 1, 2, 0, 3, 4. Without a caret the text order
// stays.
QList<Segment> TextCheck::orderByCaret(const QList<Segment> &segments, std::optional<qsizetype> caret)
{
    if (!caret || segments.size() < 2)
        return segments;
    // Stands when the caret lies beyond the last segment's end.
    qsizetype start = segments.size() - 1;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        // A caret on a boundary belongs to the sentence before it: with segments ending at 10 and
        // 20, caret 10 picks the first.
        if (segments.at(i).range.end() >= *caret) {
            start = i;
            break;
        }
    }
    QList<Segment> ordered{segments.at(start)};
    for (qsizetype step = 1; ordered.size() < segments.size(); ++step) {
        if (start + step < segments.size())
            ordered.append(segments.at(start + step));
        if (start - step >= 0)
            ordered.append(segments.at(start - step));
    }
    return ordered;
}

// Skips sentences the cache does not know. Each hit also becomes a most recent entry, which keeps
// the sentences of the current text from being dropped first.
QList<ResolvedGrammarSpan> TextCheck::cachedSpans(const QList<Segment> &segments, Mac_SentenceSpanCache &sentenceCache)
{
    QList<ResolvedGrammarSpan> spans;
    for (const Segment &segment : segments) {
        if (const std::optional<QList<ResolvedGrammarSpan>> cached = sentenceCache.lookup(segment.text))
            spans.append(offsetSpans(*cached, segment.range.location));
    }
    return spans;
}

// Only the last segment is tested, since the others are already followed by another sentence.
// "Done. And th" loses "And th", so a sentence still being typed does not go to the deep pass.
QList<Segment> TextCheck::completeSentences(const QList<Segment> &segments)
{
    static const QString closers = QStringLiteral(".!?\u2026\u3002\uFF01\uFF1F");
    QList<Segment> complete = segments;
    if (!complete.isEmpty()) {
        const QString last = trimmedWhiteSpaceAndLineBreaks(complete.last().text);
        if (last.isEmpty() || !closers.contains(last.back()))
            complete.removeLast();
    }
    return complete;
}

} // namespace quillbox
