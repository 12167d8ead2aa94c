// The check itself: the debounced run, the first pass over the sentences nearest the caret, the
// deep pass and the localisation of messages.
#include "Quillbox/checker/engine/Mac_CheckerEngine.h"

#include "Quillbox/checker/engine/CheckerGateway.h"
#include "Quillbox/checker/engine/CheckerLanguageDetection.h"
#include "Quillbox/checker/engine/CheckerLog.h"
#include "Quillbox/checker/engine/GrammarSpanResolution.h"
#include "Quillbox/checker/engine/Mac_CheckerCustomRulesStore.h"
#include "Quillbox/checker/engine/Mac_LocalSpellChecker.h"
#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/platform/concurrency/MainQueue.h"
#include "Quillbox/platform/concurrency/SleepAwaiter.h"

#include <QHash>

#include <coroutine>
#include <memory>

namespace quillbox {

namespace {

using Segment = Mac_SentenceSegmenter::Segment;

// A window of at most limit checks in flight over the segments, started in order; results are
// kept in the order the checks finish.
template<typename Result>
struct WindowState {
    // Held through a shared pointer by every running child and by the waiting runWindow, so it
    // lives until the last of them lets go.
    QList<Segment> segments;
    int limit = 1;
    Mac_CheckerEngine::SegmentCheck<Result> check;
    QList<Result> results;
    // Index of the first segment not yet started; it only grows, so no segment is checked twice.
    qsizetype next = 0;
    int running = 0;
    // True while the loop in launch runs, so that a nested call returns instead of starting a
    // second loop.
    bool launching = false;
    // Stays null until runWindow suspends; if the checks finish before that, there is nobody to
    // resume.
    std::coroutine_handle<> waiter;

    // Both halves are needed: running can drop to 0 between two checks while segments are still
    // waiting to start.
    bool isDone() const { return running == 0 && next == segments.size(); }
};

// Declared ahead because runChild and launch call each other.
template<typename Result>
void launch(const std::shared_ptr<WindowState<Result>> &state);

// Runs one check and then lets launch fill the freed place. The state is taken by value so that
// the coroutine's frame shares ownership of it across the suspension.
template<typename Result>
QCoro::Task<> runChild(std::shared_ptr<WindowState<Result>> state, Segment segment)
{
    QCoro::Task<Result> checking = state->check(std::move(segment));
    Result result = co_await std::move(checking);
    state->results.append(std::move(result));
    // Must come before launch: the finished check would otherwise still take up a place, and
    // isDone could not turn true after the last one.
    --state->running;
    launch(state);
}

template<typename Result>
void launch(const std::shared_ptr<WindowState<Result>> &state)
{
    // A check that finishes without suspending comes back here: the loop below starts its successor.
    if (state->launching)
        return;
    // With checks that finish at once, the nested call returns above and this loop goes on, so the
    // stack does not grow with the number of segments.
    state->launching = true;
    // With a limit of 3 and 5 segments, 0, 1 and 2 start here; when one of them finishes, running
    // is 2 and segment 3 starts.
    while (state->running < state->limit && state->next < state->segments.size()) {
        ++state->running;
        runChild(state, state->segments.at(state->next++));
    }
    state->launching = false;
    if (state->isDone() && state->waiter) {
        // The waiter is resumed from the main queue and not from inside the last child, whose
        // frame is still on the stack here. Exchanging the handle for null lets it be resumed once
        // only.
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
    // Relies on no check finishing between await_ready and this store: launch would find no waiter
    // then, and the window would stay suspended.
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
    void await_resume() const noexcept { }
};

template<typename Result>
QCoro::Task<QList<Result>> runWindow(QList<Segment> segments, int limit, Mac_CheckerEngine::SegmentCheck<Result> check)
{
    if (segments.isEmpty())
        co_return QList<Result>();
    auto state = std::make_shared<WindowState<Result>>();
    state->segments = std::move(segments);
    // A limit of 0 would start nothing and leave isDone false, so the await below would not end.
    state->limit = std::max(limit, 1);
    state->check = std::move(check);
    launch(state);
    // A named awaiter: GCC 12 destroys a temporary one twice when it does not suspend.
    WindowDone<Result> done{state};
    co_await done;
    QList<Result> results = state->results;
    co_return results;
}

bool overlaps(TextRange left, TextRange right)
{
    // Ranges that only touch do not overlap: 0 to 5 and 5 to 8 compare 5 > 5, which is false.
    return std::min(left.end(), right.end()) > std::max(left.location, right.location);
}

// Types and ranges only: what the user wrote never reaches the log.
QString describe(const QList<ResolvedGrammarSpan> &spans)
{
    QStringList parts;
    // A span of type Spelling at location 12 with length 4 is written as Spelling@12+4.
    for (const ResolvedGrammarSpan &span : spans)
        parts.append(QStringLiteral("%1@%2+%3").arg(span.type).arg(span.range.location).arg(span.range.length));
    return parts.join(QStringLiteral(", "));
}

} // namespace

// Outcomes arrive in the order the checks finish, so a caller can't match them to segments by
// index. checkSentence has already moved its spans to positions in the whole text, which makes the
// order harmless.
QCoro::Task<QList<Mac_CheckerEngine::SentenceOutcome>>
Mac_CheckerEngine::runSentenceChecks(QList<Segment> segments, int limit, SegmentCheck<SentenceOutcome> check)
{
    return runWindow<SentenceOutcome>(std::move(segments), limit, std::move(check));
}

QCoro::Task<QList<QList<ResolvedGrammarSpan>>>
Mac_CheckerEngine::runDeepChecks(QList<Segment> segments, int limit, SegmentCheck<QList<ResolvedGrammarSpan>> check)
{
    return runWindow<QList<ResolvedGrammarSpan>>(std::move(segments), limit, std::move(check));
}

// Asked again after a suspension, before results are shown: the user may have typed, a newer check
// may have raised the generation, or the task may have been cancelled. Callers test self first,
// since the engine itself may be gone.
bool Mac_CheckerEngine::isStillCurrent(const CheckInputs &inputs, const CancellationToken &token)
{
    return !token.isCancelled() && inputs.generation == m_generation && fieldStillHolds(inputs.text);
}

// Settles what it can without a new check: no field clears the findings, an unchanged text
// returns, and a cached text is shown directly. Anything else is copied into a CheckInputs and
// handed to performCheck.
void Mac_CheckerEngine::runCheck()
{
    std::optional<CurrentField> field = currentField();
    if (!field) {
        // Nothing may be shown over this field any more, the running check's findings included.
        m_checkTask.cancel();
        clearFindings();
        // Forgotten so that the same text is looked at again once a field is back.
        m_lastCheckedText.reset();
        return;
    }
    if (m_lastCheckedText == field->text)
        return;
    const Mac_AXElement &element = field->snapshot.element;
    if (const std::optional<QList<ResolvedGrammarSpan>> cached = m_cache.lookup(field->text)) {
        // The check of this very text and field runs on into its deep pass.
        if (field->text != m_checkText || !(element == m_checkElement))
            ++m_generation;
        m_lastCheckedText = field->text;
        // Filtered on the way out, because performCheck stores the merged list before its last
        // filterSpans.
        const QList<ResolvedGrammarSpan> spans = filterSpans(*cached);
        if (!spans.isEmpty()) {
            showFindings({element, field->text, spans, false});
            publishStatus(Mac_CheckerStatus::issues(int(spans.size())), element);
        } else {
            clearFindings();
            publishStatus(Mac_CheckerStatus::clean(), element);
        }
        return;
    }
    // Set before the check has an answer, so another run with the same text does not start it
    // twice.
    m_lastCheckedText = field->text;
    m_field = element;
    setChecking(true);
    setStatus(Mac_CheckerStatus::checking());

    // A copy of all the check depends on, so that the coroutine works on one fixed state while the
    // field and the keyboard may change.
    CheckInputs inputs;
    inputs.text = field->text;
    inputs.element = element;
    inputs.language = detectLanguage(inputs.text);
    inputs.languageName = englishLanguageName(inputs.language);
    inputs.appLanguageName = englishLanguageName(appLanguageCode());
    inputs.userLanguages = keyboardLanguageCodes();
    inputs.userLanguages.insert(preferredLanguageCode());
    inputs.keyboardLanguage = keyboardLanguageCode();
    // The start of the selection stands for the caret; it decides which sentences are checked
    // first.
    if (field->snapshot.selectedRange)
        inputs.caret = field->snapshot.selectedRange->location;
    // Outdates earlier checks at their next isStillCurrent. The text and element recorded next let
    // the cache branch above recognise this check and leave it running.
    inputs.generation = ++m_generation;
    m_checkText = inputs.text;
    m_checkElement = element;
    qCDebug(checkerLog) << "check of" << inputs.text.size() << "units in" << inputs.language;
    // The QPointer turns null if the engine is destroyed while the coroutine is suspended, which
    // is why each use after an await tests it.
    m_checkTask = TaskHandle::start([self = QPointer<Mac_CheckerEngine>(this), inputs](CancellationToken token) {
        return performCheck(self, inputs, token);
    });
}

// Shows findings in stages: cached sentences with the local spelling scan, then the sentences
// nearest the caret, then the full result, which is cached, and last the deep pass. Every await is
// followed by a test of self before it is used again.
QCoro::Task<> Mac_CheckerEngine::performCheck(QPointer<Mac_CheckerEngine> self, CheckInputs inputs,
                                              CancellationToken token)
{
    const QList<Segment> segments = Mac_SentenceSegmenter::segments(inputs.text);
    const QList<ResolvedGrammarSpan> cached = cachedSpans(segments, self->m_sentenceCache);
    QCoro::Task<QList<ResolvedGrammarSpan>> scan = Mac_LocalSpellChecker::spans(
        inputs.text, segments, inputs.language, inputs.userLanguages, self->m_spellingCache);
    QList<ResolvedGrammarSpan> local = co_await std::move(scan);
    if (!self || !self->isStillCurrent(inputs, token))
        co_return;
    local = self->filterSpans(local);

    // The cached spans go first because dedupeSpans keeps the first one at a location: where both
    // start at 12, the cached gateway finding wins over the local one.
    const QList<ResolvedGrammarSpan> provisional = self->filterSpans(dedupeSpans(cached + local));
    if (!provisional.isEmpty())
        self->showFindings({inputs.element, inputs.text, provisional, true});

    // Words the local scan flagged; checkSentence passes on just those that occur in its own
    // sentence.
    QSet<QString> hintWords;
    for (const ResolvedGrammarSpan &span : local)
        hintWords.insert(span.original);
    const QStringList customRules = self->m_services.customRules.enabledInstructions();
    const QList<Segment> ordered = orderByCaret(segments, inputs.caret);
    const QList<Segment> firstBatch = ordered.mid(0, firstBatchSize);
    // Empty when the text has no more than firstBatchSize sentences, and the second round is then
    // skipped.
    const QList<Segment> rest = ordered.mid(firstBatchSize);

    // Only forwards copies of its captures to checkSentence, whose own coroutine frame keeps them;
    // nothing that suspends depends on this lambda's lifetime.
    const SegmentCheck<SentenceOutcome> check = [self, inputs, hintWords, customRules, token](Segment segment) {
        return checkSentence(self, std::move(segment), inputs, hintWords, customRules, token);
    };
    QList<ResolvedGrammarSpan> gatewaySpans;
    int successes = 0;
    int failures = 0;
    // The captured references stay valid over the awaits below, since the tallies live in this
    // coroutine's frame.
    const auto count = [&](const SentenceOutcome &outcome) {
        if (outcome.ok) {
            ++successes;
            gatewaySpans.append(outcome.spans);
        } else {
            ++failures;
        }
    };
    const auto tally = [&](const QList<SentenceOutcome> &outcomes) {
        for (const SentenceOutcome &outcome : outcomes)
            count(outcome);
    };
    // A keystroke in a long field leaves nearly every sentence in the cache: those are counted at
    // once, and only the others become checks.
    const auto asked = [&](const QList<Segment> &batch) {
        // Besides picking the unanswered sentences this adds the known ones to the tallies, so it
        // may be called once only for each batch.
        QList<Segment> unanswered;
        for (const Segment &segment : batch) {
            if (const std::optional<SentenceOutcome> known = self->knownOutcome(segment))
                count(*known);
            else
                unanswered.append(segment);
        }
        return unanswered;
    };
    // The whole batch is awaited before the rest starts, so the sentences around the caret don't
    // compete with distant ones for places in the window.
    QCoro::Task<QList<SentenceOutcome>> firstChecks
        = runSentenceChecks(asked(firstBatch), sentenceChecksInFlight, check);
    tally(co_await std::move(firstChecks));
    if (!self || !self->isStillCurrent(inputs, token))
        co_return;
    if (!rest.isEmpty()) {
        // A sentence found in the cache is in both lists, once from cachedSpans and once through
        // knownOutcome; dedupeSpans drops the second copy.
        const QList<ResolvedGrammarSpan> soFar = self->filterSpans(dedupeSpans(cached + gatewaySpans));
        if (!soFar.isEmpty())
            self->showFindings({inputs.element, inputs.text, soFar, true});
        QCoro::Task<QList<SentenceOutcome>> restChecks = runSentenceChecks(asked(rest), sentenceChecksInFlight, check);
        tally(co_await std::move(restChecks));
    }
    // Only cancellation is tested here, so the summary is also logged for a check that a newer
    // text has outdated; the stricter test follows it.
    if (!self || token.isCancelled())
        co_return;
    qCDebug(checkerLog).noquote() << "AI spans:" << successes << "answered," << failures << "failed: ["
                                  << describe(gatewaySpans) << "]";
    if (!self->isStillCurrent(inputs, token))
        co_return;
    // One answered sentence is enough to go on. A text without sentences has 0 successes and 0
    // failures, so it goes on too and ends as clean.
    if (successes == 0 && failures > 0) {
        // What was drawn provisionally stays; nothing is cached, so the text is asked again later.
        self->publishStatus(Mac_CheckerStatus::failed(), inputs.element);
        co_return;
    }

    QList<ResolvedGrammarSpan> base = local;
    // The first scan used the detected language and served for hints. Leftover suggestions come
    // from the keyboard's language, which needs a second scan only when the two differ.
    if (inputs.language != inputs.keyboardLanguage) {
        QCoro::Task<QList<ResolvedGrammarSpan>> keyboardScan = Mac_LocalSpellChecker::spans(
            inputs.text, segments, inputs.keyboardLanguage, inputs.userLanguages, self->m_spellingCache);
        base = co_await std::move(keyboardScan);
        if (!self)
            co_return;
        base = self->filterSpans(base);
    }
    QList<ResolvedGrammarSpan> leftovers;
    for (const ResolvedGrammarSpan &span : base) {
        // Any overlap with a gateway span drops the local word: one at 10 to 14 goes under a span
        // at 8 to 20, while one starting at 20 stays.
        const bool covered
            = std::any_of(gatewaySpans.begin(), gatewaySpans.end(),
                          [&](const ResolvedGrammarSpan &other) { return overlaps(span.range, other.range); });
        if (!covered)
            leftovers.append({span.range, QStringLiteral("Suggestion"), QString(), span.original, span.suggestion});
    }
    // Needs no dedupeSpans between the two parts, as a leftover overlaps no gateway span.
    const QList<ResolvedGrammarSpan> finalSpans = gatewaySpans + leftovers;
    // Stored before the next test because the result belongs to this text even if another is
    // showing now. It must also come before startLocalization, which reads the spans back from
    // this cache.
    self->m_cache.insert(finalSpans, inputs.text);
    // The second spelling pass was awaited: a newer check, or a newer text, may be showing by now.
    if (inputs.language != inputs.keyboardLanguage && !self->isStillCurrent(inputs, token))
        co_return;

    // The gateway's spans have not been through filterSpans yet; the unfiltered list is what was
    // cached.
    const QList<ResolvedGrammarSpan> shown = self->filterSpans(finalSpans);
    if (!shown.isEmpty()) {
        self->showFindings({inputs.element, inputs.text, shown, false});
        self->publishStatus(Mac_CheckerStatus::issues(int(shown.size())), inputs.element);
        self->startLocalization(inputs.text, inputs.element);
    } else {
        self->clearFindings();
        self->publishStatus(Mac_CheckerStatus::clean(), inputs.element);
    }
    // Runs after a clean result as well, since the deep pass may find what the first pass did not.
    QCoro::Task<> deep = deepPass(self, inputs, FirstPass{segments, customRules, gatewaySpans, leftovers}, token);
    co_await std::move(deep);
}

// Answers without a request, or returns nullopt when the gateway must be asked. A blank sentence
// counts as answered with no spans. Cached spans are relative to their sentence: one at 3 in a
// sentence starting at 40 comes back at 43.
std::optional<Mac_CheckerEngine::SentenceOutcome> Mac_CheckerEngine::knownOutcome(const Segment &segment)
{
    if (trimmedWhiteSpaceAndLineBreaks(segment.text).isEmpty())
        return SentenceOutcome{{}, true};
    if (const std::optional<QList<ResolvedGrammarSpan>> cached = m_sentenceCache.lookup(segment.text))
        return SentenceOutcome{offsetSpans(*cached, segment.range.location), true};
    return std::nullopt;
}

QCoro::Task<Mac_CheckerEngine::SentenceOutcome>
Mac_CheckerEngine::checkSentence(QPointer<Mac_CheckerEngine> self, Segment segment, CheckInputs inputs,
                                 QSet<QString> hintWords, QStringList customRules, CancellationToken token)
{
    if (!self)
        co_return SentenceOutcome{{}, true};
    // Looked up again because a sentence repeated in the text may have been answered since the
    // batch was sorted.
    if (const std::optional<SentenceOutcome> known = self->knownOutcome(segment))
        co_return *known;
    QStringList hints;
    for (const QString &word : hintWords) {
        // Matches inside longer words too: the hint cat is also sent for a sentence with
        // concatenate.
        if (segment.text.contains(word, Qt::CaseInsensitive))
            hints.append(word);
    }
    QCoro::Task<std::optional<GrammarSpansResponse>> request = self->m_services.gateway.grammarSpans(
        {segment.text, QString(), inputs.languageName, inputs.appLanguageName, hints, customRules}, token);
    const std::optional<GrammarSpansResponse> response = co_await std::move(request);
    if (!self)
        co_return SentenceOutcome{{}, true};
    // Not cached, so a later check asks for this sentence again.
    if (!response)
        co_return SentenceOutcome{{}, false};
    QList<ResolvedGrammarSpan> kept;
    for (const ResolvedGrammarSpan &span : resolveGrammarSpans(*response, segment.text)) {
        // A single misspelled word is the device's to flag: it comes back as a leftover suggestion.
        const QString word = trimmedWhiteSpaceAndLineBreaks(span.original);
        // Dropped only if all of this holds. A Spelling span over two words, or over a word that
        // isMisspelled accepts, is kept.
        if (span.type == u"Spelling" && !word.isEmpty() && !word.contains(u' ')
            && Mac_LocalSpellChecker::isMisspelled(word, inputs.language, inputs.userLanguages))
            continue;
        kept.append(span);
    }
    // Stored relative to the sentence, so it still fits when the sentence moves. An empty list is
    // stored as well, which saves asking again about a sentence without findings.
    self->m_sentenceCache.insert(kept, segment.text);
    co_return SentenceOutcome{offsetSpans(kept, segment.range.location), true};
}

// Checks finished sentences again together with the text before them, and merges what it finds
// into the first pass's result.
QCoro::Task<> Mac_CheckerEngine::deepPass(QPointer<Mac_CheckerEngine> self, CheckInputs inputs, FirstPass firstPass,
                                          CancellationToken token)
{
    SleepAwaiter delay = sleep(deepPassDelay, token);
    co_await delay;
    // Typing during the delay ends the pass here, before any deep request is made.
    if (!self || !self->isStillCurrent(inputs, token))
        co_return;
    // The sentences of a long field are nearly all answered from the cache, here and at once; only
    // the others become checks.
    QList<ResolvedGrammarSpan> deepSpans;
    QList<Segment> asked;
    for (const Segment &segment : completeSentences(firstPass.segments)) {
        // The key includes the preceding text, so an edit shortly before a sentence makes it a new
        // question even if the sentence is unchanged.
        const std::optional<QList<ResolvedGrammarSpan>> cached
            = self->m_deepCache.lookup(deepKey(deepContext(inputs.text, segment.range.location), segment.text));
        if (cached)
            deepSpans.append(offsetSpans(*cached, segment.range.location));
        else
            asked.append(segment);
    }
    const SegmentCheck<QList<ResolvedGrammarSpan>> check = [self, inputs, firstPass, token](Segment segment) {
        return deepCheckSentence(self, std::move(segment), inputs, firstPass.customRules, token);
    };
    QCoro::Task<QList<QList<ResolvedGrammarSpan>>> deepChecks = runDeepChecks(asked, deepChecksInFlight, check);
    const QList<QList<ResolvedGrammarSpan>> lists = co_await std::move(deepChecks);
    if (!self || !self->isStillCurrent(inputs, token))
        co_return;
    // A failed check gives an empty list and so adds nothing; failures are not counted in this
    // pass.
    for (const QList<ResolvedGrammarSpan> &list : lists)
        deepSpans.append(list);
    qCDebug(checkerLog).noquote() << "deep spans: [" << describe(deepSpans) << "]";
    // The first pass's findings and its cache entry stay as they are.
    if (deepSpans.isEmpty())
        co_return;
    // The order is the priority at equal starts: the first pass's gateway spans win over deep
    // ones, and deep ones over leftovers.
    const QList<ResolvedGrammarSpan> merged = dedupeSpans(firstPass.gatewaySpans + deepSpans + firstPass.leftovers);
    const QList<ResolvedGrammarSpan> shown = self->filterSpans(merged);
    if (shown.isEmpty())
        co_return;
    // Replaces the first pass's entry, along with any messages translated there, because merged is
    // built from the spans as they were before translation. That is why localisation is started
    // again below.
    self->m_cache.insert(merged, inputs.text);
    self->showFindings({inputs.element, inputs.text, shown, false});
    self->publishStatus(Mac_CheckerStatus::issues(int(shown.size())), inputs.element);
    self->startLocalization(inputs.text, inputs.element);
}

QCoro::Task<QList<ResolvedGrammarSpan>> Mac_CheckerEngine::deepCheckSentence(QPointer<Mac_CheckerEngine> self,
                                                                             Segment segment, CheckInputs inputs,
                                                                             QStringList customRules,
                                                                             CancellationToken token)
{
    if (!self || trimmedWhiteSpaceAndLineBreaks(segment.text).isEmpty())
        co_return QList<ResolvedGrammarSpan>();
    const QString context = deepContext(inputs.text, segment.range.location);
    const QString key = deepKey(context, segment.text);
    if (const std::optional<QList<ResolvedGrammarSpan>> cached = self->m_deepCache.lookup(key))
        co_return offsetSpans(*cached, segment.range.location);
    QCoro::Task<std::optional<GrammarSpansResponse>> request = self->m_services.gateway.deepGrammarSpans(
        {segment.text, context, inputs.languageName, inputs.appLanguageName, {}, customRules}, token);
    const std::optional<GrammarSpansResponse> response = co_await std::move(request);
    // A failure looks like a sentence without findings to the caller, but it is not cached and can
    // be asked again.
    if (!self || !response)
        co_return QList<ResolvedGrammarSpan>();
    const QList<ResolvedGrammarSpan> resolved = resolveGrammarSpans(*response, segment.text);
    self->m_deepCache.insert(resolved, key);
    co_return offsetSpans(resolved, segment.range.location);
}

void Mac_CheckerEngine::startLocalization(const QString &text, const Mac_AXElement &element)
{
    m_localizeTask
        = TaskHandle::start([self = QPointer<Mac_CheckerEngine>(this), text, element](CancellationToken token) {
              return localizeMessages(self, text, element, token);
          });
}

// Translates the messages of the cached findings for this text, then stores and shows them again.
// The cache is the only source of the spans, so callers insert before they start it.
QCoro::Task<> Mac_CheckerEngine::localizeMessages(QPointer<Mac_CheckerEngine> self, QString text, Mac_AXElement element,
                                                  CancellationToken token)
{
    if (!self)
        co_return;
    const std::optional<QList<ResolvedGrammarSpan>> cached = self->m_cache.lookup(text);
    if (!cached)
        co_return;
    const QString appCode = appLanguageCode();
    // Runs parallel to messages: entry j is the index in cached of the span that message j came
    // from.
    QList<qsizetype> marked;
    QStringList messages;
    // A long field repeats its messages: each is judged once.
    QHash<QString, bool> needed;
    for (qsizetype i = 0; i < cached->size(); ++i) {
        const QString &message = cached->at(i).message;
        if (message.isEmpty())
            continue;
        auto found = needed.constFind(message);
        if (found == needed.cend())
            found = needed.insert(message, messageNeedsLocalization(message, appCode));
        if (*found) {
            marked.append(i);
            messages.append(message);
        }
    }
    if (marked.isEmpty())
        co_return;
    // Taken before the request so that a check started meanwhile can be noticed afterwards.
    const quint64 generation = self->m_generation;
    QCoro::Task<std::optional<QStringList>> request
        = self->m_services.gateway.localizeMessages(messages, englishLanguageName(appCode), token);
    const std::optional<QStringList> translated = co_await std::move(request);
    // Translations are matched by position; with a different count they could land on the wrong
    // spans.
    if (!self || !translated || translated->size() != marked.size())
        co_return;
    if (token.isCancelled() || generation != self->m_generation || !self->fieldStillHolds(text))
        co_return;
    QList<ResolvedGrammarSpan> spans = *cached;
    bool changed = false;
    for (qsizetype j = 0; j < marked.size(); ++j) {
        ResolvedGrammarSpan &span = spans[marked.at(j)];
        const QString &message = translated->at(j);
        // A blank or identical translation leaves the original message in place.
        if (!trimmedWhiteSpaceAndLineBreaks(message).isEmpty() && message != span.message) {
            span.message = message;
            changed = true;
        }
    }
    if (!changed)
        co_return;
    // Lets a later cache hit in runCheck show the translated messages without a new request.
    self->m_cache.insert(spans, text);
    const QList<ResolvedGrammarSpan> shown = self->filterSpans(spans);
    if (shown.isEmpty())
        co_return;
    self->showFindings({element, text, shown, false});
    self->publishStatus(Mac_CheckerStatus::issues(int(shown.size())), element);
}

} // namespace quillbox
