/*
 * Tests the engine that watches the focused text field, waits for a pause in typing, spells the
 * text on the device, asks a gateway about its sentences and later sends complete sentences
 * through a slower deep pass. A test starts the engine with startWith(), types with typeAndCheck()
 * and awaits a status or a number of gateway calls. Two kinds of time are in play: timers fire
 * when the manual clock is advanced, while tasks and answers need the real event loop to spin.
 * Fakes stand in for desktop and gateway at first; the last tests run the same engine over the
 * real client and a loopback HTTP server.
 */
#include "CheckerEngineFakes.h"
#include "CheckerEngineFixture.h"
#include "Quillbox/checker/model/TextCheck.h"

#include "Quillbox/platform/language/InputSources.h"
#include "support/LoopbackGateway.h"
#include "support/ManualClock.h"
#include "support/MemoryKeychain.h"
#include "support/MessageRecorder.h"
#include "support/RecordingErrorReporter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <algorithm>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

using Endpoint = test::FakeCheckerGateway::Endpoint;
using Call = test::FakeCheckerGateway::Call;
using ChangeKind = CheckerDesktop::ChangeKind;

// Decides which languages the engine takes the user to write in. A test can append to others while
// the engine runs, as someone enabling another layout would.
class EnglishKeyboard final : public InputSources
{
public:
    QList<InputSource> enabledInputSources() override { return QList<InputSource>{current} + others; }
    std::optional<InputSource> currentInputSource() override { return current; }
    InputSource current{QStringLiteral("us"), {QStringLiteral("en")}};
    // Layouts enabled beside the current one.
    QList<InputSource> others;
};

// The finding names the first occurrence of original. Since a sentence is answered on its own, a
// word may recur in another sentence but should stand once within its own.
GrammarErrorSpan error(const char *type, const QString &original, const QString &suggestion,
                       const char *message = "Check this.")
{
    GrammarErrorSpan span;
    span.type = QString::fromLatin1(type);
    span.message = QString::fromUtf8(message);
    span.original = original;
    span.occurrence = 1;
    span.suggestion = suggestion;
    return span;
}

// Each sentence gets the errors whose original it contains, as a gateway would find them.
std::function<std::optional<GrammarSpansResponse>(const Call &)> answering(QList<GrammarErrorSpan> errors)
{
    // The closure holds its own copy of the errors, so it can outlive the call that made it. The
    // match is a case-sensitive substring search, and the response keeps the order in which the
    // errors were listed.
    return [errors](const Call &call) {
        GrammarSpansResponse response;
        for (const GrammarErrorSpan &span : errors) {
            if (call.query.text.contains(span.original))
                response.errors.append(span);
        }
        return std::optional(response);
    };
}

// The part of a resolved span that the tests compare. Message and suggestion are left out and
// checked separately where they matter.
struct Shown {
    QString original;
    QString type;
    TextRange range;
    bool operator==(const Shown &other) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Shown. Without it a failed comparison would print raw bytes.
void PrintTo(const Shown &shown, std::ostream *out)
{
    *out << shown.type.toStdString() << " '" << shown.original.toStdString() << "' at " << shown.range.location << "+"
         << shown.range.length;
}

// Keeps the order of the spans, which the expectations rely on: findings of the sentence nearest
// the caret come first.
QList<Shown> shownOf(const QList<ResolvedGrammarSpan> &spans)
{
    QList<Shown> shown;
    for (const ResolvedGrammarSpan &span : spans)
        shown.append({span.original, span.type, span.range});
    return shown;
}

QStringList textsOf(const QList<Call> &calls)
{
    QStringList texts;
    for (const Call &call : calls)
        texts.append(call.query.text);
    return texts;
}

class CheckerEngineTest : public test::CheckerEngineFixture
{
protected:
    // Account, keyboard and locale are in place before the engine is built. LANGUAGE, LC_ALL and
    // LC_MESSAGES are removed because they take precedence over LANG and would let the machine's
    // own language decide whether messages get translated.
    CheckerEngineTest()
    {
        // The embedded cloud outlives a test within its process: each test has an account of its own.
        static int accounts = 0;
        signIn(QStringLiteral("alice-%1").arg(++accounts));
        InputSources::setShared(&keyboard);
        qputenv("LANG", "en_US.UTF-8");
        qunsetenv("LANGUAGE");
        qunsetenv("LC_ALL");
        qunsetenv("LC_MESSAGES");
        engine = std::make_unique<Mac_CheckerEngine>(services(desktop, gateway));
        // The connection belongs to this engine. A test that replaces the engine has to connect
        // the new one, or shown stays empty.
        QObject::connect(engine.get(), &Mac_CheckerEngine::findingsShown,
                         [this](const Mac_CheckerEngine::Findings &findings) { shown.append(findings); });
    }
    ~CheckerEngineTest() override
    {
        // The engine's going cancels its tasks; they unwind once their calls end.
        engine.reset();
        // Which kind of answer a call waits for is not looked up; it is offered both. An empty
        // answer ends the wait without adding findings.
        for (const Call &call : gateway.calls) {
            gateway.answer(call, std::nullopt);
            gateway.answerMessages(call, std::nullopt);
        }
        runOn();
        // The keyboard is a member and about to go, so the shared pointer must not be left aimed
        // at it.
        InputSources::setShared(nullptr);
    }

    // Wired and running over an empty field, with the first plain check behind it.
    void startWith(const QString &text)
    {
        desktop.field = test::FakeCheckerDesktop::textField(text);
        // The stores' first answers must be in before the engine is wired, so that it does not
        // start from settings that change a moment later. A failed ASSERT leaves just this helper,
        // not the test that called it.
        ASSERT_TRUE(awaitSettledStores());
        runOn();
        engine->wire();
        test::spinOnce();
        ASSERT_TRUE(engine->isRunning());
        clock.advance(Mac_CheckDebouncer::interval);
    }
    // Types the text and lets the debounced check start.
    void typeAndCheck(const QString &text, std::optional<qsizetype> caret = std::nullopt)
    {
        // Tests that care about the order of sentences pass a caret. After the advance the check
        // has merely started; its outcome has to be awaited.
        desktop.type(text, caret);
        clock.advance(Mac_CheckDebouncer::interval);
    }
    bool awaitCalls(Endpoint endpoint, int count)
    {
        // Satisfied by count or more. A test that means exactly that many lets runOn() pass and
        // then compares the size. The limit is real time, not the manual clock.
        return test::spinUntil([&] { return gateway.callsTo(endpoint).size() >= count; }, 20s);
    }
    bool awaitStatus(const Mac_CheckerStatus &status)
    {
        return test::spinUntil([&] { return engine->status() == status; }, 20s);
    }
    // Lets whatever is already under way run on for a while: for tests that something does not happen.
    static void runOn()
    {
        // The condition is never met, so this spins for the full 200 ms of real time. The manual
        // clock stands still meanwhile, and no timer on it comes due.
        test::spinUntil([] { return false; }, 200ms);
    }

    test::ManualClock clock;
    EnglishKeyboard keyboard;
    test::FakeCheckerDesktop desktop;
    test::FakeCheckerGateway gateway;
    // Reset by hand in the destructor, while shown still exists: members are destroyed in reverse
    // order, which would take shown away before the engine that appends to it.
    std::unique_ptr<Mac_CheckerEngine> engine;
    QList<Mac_CheckerEngine::Findings> shown;
};

TEST_F(CheckerEngineTest, TypingWaitsHalfASecondAndAFinishedWordOnlyAShortWhile)
{
    // The delay follows from the difference between the two texts. A blank or full stop typed
    // behind a word finishes it, so the check comes after 150 ms. Taking characters away finishes
    // nothing, even where the remaining text ends in a whole word, and waits the full 500 ms.
    struct Case {
        const char *name;
        QString before;
        QString after;
        std::chrono::milliseconds delay;
    };
    const Case cases[] = {
        {"a letter inside a word", "Hello wor", "Hello worl", 500ms},
        {"the space after a word", "Hello world", "Hello world ", 150ms},
        {"the full stop after a word", "Hello world", "Hello world.", 150ms},
        {"deleting a finished word", "Hello world. ", "Hello world", 500ms},
    };
    startWith(QString());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        desktop.type(c.before);
        desktop.type(c.after);
        // The second change replaces the timer of the first; two pending timers would mean two
        // checks. The clock is not advanced here, so no check starts and the status already reads
        // checking during the wait.
        EXPECT_EQ(clock.pendingCount(), 1);
        EXPECT_EQ(clock.nextDue(), c.delay);
        EXPECT_EQ(engine->status(), Mac_CheckerStatus::checking());
    }
}

TEST_F(CheckerEngineTest, ABurstOfChangesLeadsToOneCheckHalfASecondAfterTheLast)
{
    gateway.autoAnswer = answering({});
    startWith(QString());
    // The text shrinks letter by letter, so no step finishes a word and each one waits the long
    // delay.
    for (const char *text : {"The first", "The firs", "The fir"}) {
        desktop.type(QString::fromLatin1(text));
        clock.advance(100ms);
    }
    // 100 ms have passed since the last change, so this brings the wait to 499 ms. The run after
    // it gives a check that started too early the time to reach the gateway.
    clock.advance(399ms);
    runOn();
    EXPECT_TRUE(gateway.calls.isEmpty());
    clock.advance(1ms);
    ASSERT_TRUE(awaitCalls(Endpoint::Grammar, 1));
    runOn();
    EXPECT_EQ(textsOf(gateway.calls), QStringList{"The fir"});
}

TEST_F(CheckerEngineTest, LocalSpellingShowsFirstThenTheGatewaysFindingsAtTheirRanges)
{
    // The emoji is two UTF-16 units: every range after it counts both.
    const QString text = QStringLiteral("I \U0001F600 seen teh film yesterday. It were good.");
    gateway.autoAnswer = answering(
        {error("Grammar", "seen", "saw"), error("Spelling", "teh", "the"), error("Grammar", "were", "was")});
    startWith(QString());
    typeAndCheck(text);
    ASSERT_TRUE(awaitStatus(Mac_CheckerStatus::issues(3)));

    // At least two showings: the device's spelling on its own, then the result with the gateway's
    // findings merged in.
    ASSERT_GE(shown.size(), 2);
    EXPECT_TRUE(shown.first().provisional);
    EXPECT_EQ(shownOf(shown.first().spans), (QList<Shown>{{"teh", "Spelling", {10, 3}}}));
    // The gateway's spelling finding on a word the device flags too goes back to the device's,
    // as a suggestion without a message.
    const Mac_CheckerEngine::Findings final = *engine->findings();
    EXPECT_FALSE(final.provisional);
    EXPECT_EQ(final.text, text);
    // The sentence with the caret was asked, and answered, first.
    EXPECT_EQ(
        shownOf(final.spans),
        (QList<Shown>{{"were", "Grammar", {33, 4}}, {"seen", "Grammar", {5, 4}}, {"teh", "Suggestion", {10, 3}}}));
    EXPECT_TRUE(final.spans.last().message.isEmpty());
    // The hint words went only to the sentence that holds them.
    for (const Call &call : gateway.callsTo(Endpoint::Grammar))
        EXPECT_EQ(call.query.spellingHints, call.query.text.contains(u"teh") ? QStringList{"teh"} : QStringList());
}

// A word the field's own spell checker marks is the field's to underline: neither the local spelling
// nor the gateway's spelling finding on it is drawn or counted, while a grammar finding on the same
// word and the spelling of words the field leaves unmarked are.
TEST_F(CheckerEngineTest, SpellingTheFieldMarksItselfIsLeftToTheField)
{
    const QString text = QStringLiteral("Teh wrold were good. It has a wrold mistake.");
    const qsizetype secondWrold = text.lastIndexOf(QStringLiteral("wrold"));
    // Two of these findings concern the marked word wrold. The spelling one is dropped in both
    // sentences, while the grammar one survives although it covers the same letters. Teh is not
    // among them, so it can come from the device alone.
    gateway.autoAnswer = answering({error("Spelling", "wrold", "world"), error("Grammar", "were", "was"),
                                    error("Grammar", "wrold mistake", "world mistake")});
    desktop.markedMisspelled = {TextRange{4, 5}, TextRange{secondWrold, 5}};
    startWith(QString());
    typeAndCheck(text);
    // Three are counted: were, wrold mistake and Teh.
    ASSERT_TRUE(awaitStatus(Mac_CheckerStatus::issues(3)));

    ASSERT_GE(shown.size(), 2);
    EXPECT_TRUE(shown.first().provisional);
    EXPECT_EQ(shownOf(shown.first().spans), (QList<Shown>{{"Teh", "Spelling", {0, 3}}}));
    // Teh was shown as Spelling while the result was provisional and turns into a Suggestion in
    // the final one, even though the gateway said nothing about it. The second sentence leads
    // because the caret is in it.
    EXPECT_EQ(shownOf(engine->findings()->spans),
              (QList<Shown>{{"wrold mistake", "Grammar", {secondWrold, 13}},
                            {"were", "Grammar", {10, 4}},
                            {"Teh", "Suggestion", {0, 3}}}));
}

TEST_F(CheckerEngineTest, TheDeepPassSendsCompleteSentencesWithTheirContextAndMergesNewFindings)
{
    const QString first = QStringLiteral("She go home early. ");
    const QString text = first + QStringLiteral("Then she reads a book");
    gateway.autoAnswer = answering({error("Grammar", "go", "goes")});
    startWith(QString());
    typeAndCheck(text);
    ASSERT_TRUE(awaitStatus(Mac_CheckerStatus::issues(1)));

    // Exchanged after the first pass has ended, so the Style finding can come from the deep pass
    // alone. The Grammar finding is returned by both passes and must still be counted once.
    gateway.autoAnswer = answering({error("Grammar", "go", "goes"), error("Style", "early", "soon")});
    // Together with the 1 ms below this makes the 800 ms the deep pass waits. Stopping just short
    // of it shows that the pass does not start early.
    clock.advance(799ms);
    runOn();
    EXPECT_TRUE(gateway.callsTo(Endpoint::Deep).isEmpty());
    clock.advance(1ms);
    ASSERT_TRUE(awaitStatus(Mac_CheckerStatus::issues(2)));
    // The unfinished last sentence is not sent; the first starts the text, so it has no context.
    const QList<Call> deep = gateway.callsTo(Endpoint::Deep);
    ASSERT_EQ(deep.size(), 1);
    // The sentence goes out with its trailing space, which the segmenter leaves attached to it.
    EXPECT_EQ(deep.first().query.text, first);
    EXPECT_TRUE(deep.first().query.context.isEmpty());
    EXPECT_EQ(shownOf(engine->findings()->spans),
              (QList<Shown>{{"go", "Grammar", {4, 2}}, {"early", "Style", {12, 5}}}));
    // English messages are not sent to be translated.
    runOn();
    EXPECT_TRUE(gateway.callsTo(Endpoint::Localize).isEmpty());
}

TEST_F(CheckerEngineTest, TwelveSentencesSendTheFiveNearestTheCaretFirstAndNeverMoreThanFive)
{
    QString text;
    QList<qsizetype> starts;
    for (int i = 1; i <= 12; ++i) {
        starts.append(text.size());
        text += QStringLiteral("Sentence number %1 is here. ").arg(i);
    }
    startWith(QString());
    gateway.calls.clear();
    // The caret inside the sixth sentence.
    typeAndCheck(text, starts.at(5) + 3);

    // The expected order comes from the helpers themselves. This test checks that the engine
    // follows that order, not that the order is right.
    const QList<Mac_SentenceSegmenter::Segment> ordered
        = TextCheck::orderByCaret(Mac_SentenceSegmenter::segments(text), starts.at(5) + 3);
    ASSERT_EQ(ordered.size(), 12);
    QStringList nearest;
    for (qsizetype i = 0; i < 5; ++i)
        nearest.append(ordered.at(i).text);
    ASSERT_TRUE(awaitCalls(Endpoint::Grammar, 5));
    // awaitCalls() returns at the fifth call; the extra time would let a wrong sixth one show up.
    runOn();
    QList<Call> calls = gateway.callsTo(Endpoint::Grammar);
    ASSERT_EQ(calls.size(), 5);
    EXPECT_EQ(textsOf(calls), nearest);

    // The rest waits for the whole first batch, whose findings show provisionally meanwhile.
    GrammarSpansResponse withFinding;
    // The words occur in each of the twelve sentences, so the five answers of the first batch
    // yield five findings.
    withFinding.errors.append(error("Grammar", "is here", "was here"));
    // Four answers leave one of the first batch open. If a free slot were refilled at once here,
    // the count would rise above five.
    for (int i = 0; i < 4; ++i)
        gateway.answer(calls.at(i), withFinding);
    runOn();
    EXPECT_EQ(gateway.callsTo(Endpoint::Grammar).size(), 5);
    gateway.answer(calls.at(4), withFinding);
    ASSERT_TRUE(awaitCalls(Endpoint::Grammar, 10));
    runOn();
    EXPECT_EQ(gateway.callsTo(Endpoint::Grammar).size(), 10);
    // Ten sent and five answered leaves five open, the most that may be under way at a time.
    EXPECT_EQ(gateway.unanswered(Endpoint::Grammar), 5);
    ASSERT_TRUE(engine->findings());
    EXPECT_TRUE(engine->findings()->provisional);
    EXPECT_EQ(engine->findings()->spans.size(), 5);

    // Then one more for each that answers.
    calls = gateway.callsTo(Endpoint::Grammar);
    // From the second batch on a single answer is enough to release the next sentence: 6 answered
    // and 11 sent leaves five open again.
    gateway.answer(calls.at(5), GrammarSpansResponse());
    ASSERT_TRUE(awaitCalls(Endpoint::Grammar, 11));
    runOn();
    EXPECT_EQ(gateway.unanswered(Endpoint::Grammar), 5);
    // callsTo() was copied into this list earlier, so the eleventh call is missing until it is
    // fetched again.
    calls = gateway.callsTo(Endpoint::Grammar);
    for (int i = 6; i < 11; ++i)
        gateway.answer(calls.at(i), GrammarSpansResponse());
    ASSERT_TRUE(awaitCalls(Endpoint::Grammar, 12));
    gateway.answer(gateway.callsTo(Endpoint::Grammar).at(11), GrammarSpansResponse());
    ASSERT_TRUE(awaitStatus(Mac_CheckerStatus::issues(5)));
    // Sorted on both sides, because the point here is that each sentence was asked exactly once,
    // whatever the order.
    QStringList sent = textsOf(gateway.callsTo(Endpoint::Grammar));
    sent.sort();
    QStringList all;
    for (const auto &segment : ordered)
        all.append(segment.text);
    all.sort();
    EXPECT_EQ(sent, all);
}

TEST_F(CheckerEngineTest, AKeystrokeInALongFieldSendsOnlyTheSentenceItChanged)
{
    gateway.autoAnswer = answering({});
    QString text;
    QList<qsizetype> starts;
    for (int i = 1; i <= 300; ++i) {
        starts.append(text.size());
        text += QStringLiteral("Sentence number %1 is here. ").arg(i);
    }
    startWith(QString());
    typeAndCheck(text);
    ASSERT_TRUE(awaitCalls(Endpoint::Grammar, 300));
    ASSERT_TRUE(awaitStatus(Mac_CheckerStatus::clean()));

    // One letter typed into the 200th sentence, the caret after it.
    gateway.calls.clear();
    // The word Sentence has 8 letters, so the insertion lands right behind it and makes Sentences.
    // Index 199 is the 200th sentence.
    const qsizetype at = starts.at(199) + 8;
    QString edited = text;
    edited.insert(at, u's');
    typeAndCheck(edited, at + 1);
    ASSERT_TRUE(awaitCalls(Endpoint::Grammar, 1));
    ASSERT_TRUE(awaitStatus(Mac_CheckerStatus::clean()));
    runOn();
    const QStringList sent = textsOf(gateway.callsTo(Endpoint::Grammar));
    // The other 299 sentences are answered from what the engine kept of the first check.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first(), QStringLiteral("Sentences number 200 is here. "));
}

// The device's spelling of a sentence is kept for the dictionaries it was spelled with: a keyboard
// language added since forgives its words in a sentence the keystroke left alone.
TEST_F(CheckerEngineTest, ASentenceSpelledBeforeIsSpelledAgainForAKeyboardLanguageAddedSince)
{
    // The gateway finds nothing, so whatever is counted below comes from the device's spelling.
    gateway.autoAnswer = answering({});
    const auto originals = [](const QList<ResolvedGrammarSpan> &spans) {
        QStringList words;
        for (const ResolvedGrammarSpan &span : spans)
            words.append(span.original);
        return words;
    };
    startWith(QString());
    typeAndCheck(QStringLiteral("I saw teh cat sitting on the mat yesterday evening. Ich habe Hunger."));
    ASSERT_TRUE(awaitStatus(Mac_CheckerStatus::issues(3)));
    // Hunger is missing because it is an English word too.
    EXPECT_EQ(originals(engine->findings()->spans), (QStringList{"teh", "Ich", "habe"}));

    keyboard.others = {InputSource{QStringLiteral("de"), {QStringLiteral("de")}}};
    // One word of the first sentence changes and the German one stays as it was. Were its earlier
    // spelling reused regardless of the languages, Ich and habe would still be reported.
    typeAndCheck(QStringLiteral("I saw teh cat sitting on a mat yesterday evening. Ich habe Hunger."));
    ASSERT_TRUE(awaitStatus(Mac_CheckerStatus::issues(1)));
    EXPECT_EQ(originals(engine->findings()->spans), QStringList{"teh"});
}

TEST_F(CheckerEngineTest, ADismissedFindingGoesFromTheCachedResultWithoutAskingAgain)
{
    gateway.autoAnswer = answering({error("Grammar", "were", "was"), error("Grammar", "an cat", "a cat")});
    startWith(QString());
    typeAndCheck(QStringLiteral("They were near an cat."));
    ASSERT_TRUE(awaitStatus(Mac_CheckerStatus::issues(2)));
    const qsizetype calls = gateway.calls.size();

    // The first span is were, so an cat is the one that must remain.
    dismissals.dismiss(engine->findings()->spans.first());
    // The dismissal has scheduled a new check. Status and findings are compared straight after the
    // advance, without spinning, because the result is taken from the cache and needs no task to
    // finish.
    clock.advance(Mac_CheckDebouncer::interval);
    EXPECT_EQ(engine->status(), Mac_CheckerStatus::issues(1));
    EXPECT_EQ(shownOf(engine->findings()->spans), (QList<Shown>{{"an cat", "Grammar", {15, 6}}}));
    runOn();
    EXPECT_EQ(gateway.calls.size(), calls);
}

TEST_F(CheckerEngineTest, TheDeepPassOutlivesChangesThatLeaveItsTextAndFieldAlone)
{
    struct Case {
        const char *name;
        QString text;
        QList<GrammarErrorSpan> firstPass;
        std::function<void()> change;
        // What shows once the deep pass is due; nothing when it must not have asked.
        QList<Shown> shown;
    };
    // Each case has a text of its own, so nothing cached for an earlier one answers for it.
    // Excluding the field's application has to stay last: the exclusion is not undone, and no
    // later case could be checked in that application.
    const Case cases[] = {
        {"a dismissal",
         "They was near an cat.",
         {error("Grammar", "was", "were"), error("Grammar", "an cat", "a cat")},
         [&] { dismissals.dismiss(engine->findings()->spans.first()); },
         {{"an cat", "Grammar", {14, 6}}, {"near", "Style", {9, 4}}}},
        {"a word added to the library",
         "We goes near an dog.",
         {error("Grammar", "goes", "go"), error("Grammar", "an dog", "a dog")},
         [&] {
             words->add(QStringLiteral("goes"));
             // The added word comes back through the library's listener. The clock must not be
             // advanced before that, or the check would still report goes.
             ASSERT_TRUE(test::spinUntil([&] { return words->words().contains(u"goes"); }));
             // The server's time of the write comes in a second answer.
             runOn();
         },
         {{"an dog", "Grammar", {13, 6}}, {"near", "Style", {8, 4}}}},
        {"a setting for another application",
         "You has near an owl.",
         {error("Grammar", "has", "have"), error("Grammar", "an owl", "a owl")},
         [&] { settings->addBundleID(QStringLiteral("org.example.Other")); },
         {{"has", "Grammar", {4, 3}}, {"an owl", "Grammar", {13, 6}}, {"near", "Style", {8, 4}}}},
        {"excluding the field's application",
         "She have near an elk.",
         {error("Grammar", "have", "has"), error("Grammar", "an elk", "a elk")},
         [&] { settings->addBundleID(QStringLiteral("org.example.Editor")); },
         {}},
    };
    startWith(QString());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gateway.autoAnswer = answering(c.firstPass);
        typeAndCheck(c.text);
        ASSERT_TRUE(awaitStatus(Mac_CheckerStatus::issues(2)));
        gateway.autoAnswer = answering(c.firstPass + QList{error("Style", "near", "close to")});

        // The change reschedules the check, which the cache serves while the deep pass waits.
        c.change();
        clock.advance(Mac_CheckDebouncer::interval);
        // The two advances add up to the delay of the deep pass: 500 ms and then 800 - 500 = 300
        // ms. The pass is thus due at its original time, and a change that restarted its wait
        // would leave it still pending here.
        clock.advance(TextCheck::deepPassDelay - Mac_CheckDebouncer::interval);
        // The application was excluded while the pass was waiting, so the text must not be sent
        // when the time comes.
        if (c.shown.isEmpty()) {
            runOn();
            EXPECT_FALSE(textsOf(gateway.callsTo(Endpoint::Deep)).contains(c.text));
            EXPECT_FALSE(engine->findings());
            continue;
        }
        ASSERT_TRUE(awaitStatus(Mac_CheckerStatus::issues(int(c.shown.size()))));
        EXPECT_TRUE(textsOf(gateway.callsTo(Endpoint::Deep)).contains(c.text));
        EXPECT_EQ(shownOf(engine->findings()->spans), c.shown);
    }
}

TEST_F(CheckerEngineTest, ACaretMoveRedrawsTheCachedResultOnlyWhileTheGlyphIsHidden)
{
    bool glyphShown = true;
    // Asked anew at each caret move, so changing the variable is enough to hide the glyph.
    engine->setStatusVisibility([&] { return glyphShown; });
    gateway.autoAnswer = answering({error("Grammar", "was", "were")});
    startWith(QString());
    typeAndCheck(QStringLiteral("They was here."));
    ASSERT_TRUE(awaitStatus(Mac_CheckerStatus::issues(1)));

    shown.clear();
    desktop.report(ChangeKind::Selection);
    EXPECT_TRUE(shown.isEmpty()) << "the squiggles were laid out again under a visible glyph";
    glyphShown = false;
    // The redraw happens inside the report and uses the cached result; no clock advance or gateway
    // answer is involved.
    desktop.report(ChangeKind::Selection);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shownOf(shown.first().spans), (QList<Shown>{{"was", "Grammar", {5, 3}}}));
}

TEST_F(CheckerEngineTest, AStaleCheckNeverOverwritesANewerOne)
{
    // An answer already on its way when its check was superseded still arrives.
    gateway.ignoresCancellation = true;
    startWith(QString());
    typeAndCheck(QStringLiteral("The old sentence has a mistake."));
    ASSERT_TRUE(awaitCalls(Endpoint::Grammar, 1));
    typeAndCheck(QStringLiteral("The new sentence has an error."));
    ASSERT_TRUE(awaitCalls(Endpoint::Grammar, 2));

    QList<Call> calls = gateway.callsTo(Endpoint::Grammar);
    GrammarSpansResponse newer;
    newer.errors.append(error("Grammar", "an error", "a fault"));
    // The newer check is answered first and the older one second, the order in which a missing
    // guard would let old findings replace new ones.
    gateway.answer(calls.at(1), newer);
    ASSERT_TRUE(awaitStatus(Mac_CheckerStatus::issues(1)));
    GrammarSpansResponse older;
    older.errors.append(error("Grammar", "a mistake", "an error"));
    gateway.answer(calls.at(0), older);
    runOn();
    // Lets the time of the deep pass go by as well, so that a pass left over from the old text
    // would have its chance to show something.
    clock.advance(TextCheck::deepPassDelay);
    runOn();

    ASSERT_TRUE(engine->findings());
    EXPECT_EQ(engine->findings()->text, QStringLiteral("The new sentence has an error."));
    EXPECT_EQ(shownOf(engine->findings()->spans), (QList<Shown>{{"an error", "Grammar", {21, 8}}}));
    // Looks through everything shown so far, since an old result that flashed up briefly would no
    // longer be visible in the final state.
    for (const Mac_CheckerEngine::Findings &findings : shown)
        EXPECT_NE(findings.text, QStringLiteral("The old sentence has a mistake."));
}

TEST_F(CheckerEngineTest, WithoutThePermissionItAsksForOnboardingAndStartsOnceGranted)
{
    struct Case {
        const char *name;
        bool enabledWhenGranted;
        bool runs;
    };
    const Case cases[] = {
        {"checking still on", true, true},
        {"checking turned off meanwhile", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share settings, desktop and onboarding, so each one first puts back what the
        // one before it changed. The engine is built anew because wiring belongs to its start.
        settings->setIsEnabled(true);
        engine = std::make_unique<Mac_CheckerEngine>(services(desktop, gateway));
        desktop.trusted = false;
        desktop.attachedPids.clear();
        onboarding.setShouldPresent(false);
        engine->wire();
        EXPECT_FALSE(engine->isRunning());
        EXPECT_TRUE(onboarding.shouldPresent());
        ASSERT_TRUE(desktop.isPolling);

        // Changed while the engine is still waiting for the permission, so the grant has to be
        // weighed against the setting as it is then, not as it was at wire().
        settings->setIsEnabled(c.enabledWhenGranted);
        desktop.trusted = true;
        desktop.onPermission(true);
        EXPECT_EQ(engine->isRunning(), c.runs);
        // Polling ends when the engine starts. If checking is off at the grant, the engine stays
        // stopped and the polling goes on.
        EXPECT_EQ(desktop.isPolling, !c.runs);
        EXPECT_EQ(desktop.attachedPids, c.runs ? QList<std::optional<qint64>>{4242} : QList<std::optional<qint64>>{});
    }
}

TEST_F(CheckerEngineTest, RunsOnlyWhileEnabledAndSignedInAndClearsWhatItShowedWhenItStops)
{
    gateway.autoAnswer = answering({error("Grammar", "were", "was")});
    startWith(QString());
    typeAndCheck(QStringLiteral("They was here and we were there."));
    ASSERT_TRUE(awaitStatus(Mac_CheckerStatus::issues(1)));

    // Stopping takes effect within the call: status, findings and the desktop connection are gone
    // before the event loop turns again.
    settings->setIsEnabled(false);
    EXPECT_FALSE(engine->isRunning());
    EXPECT_FALSE(engine->findings());
    EXPECT_FALSE(desktop.isAttached);

    // Signed out before the setting is turned back on, so that being enabled is the one condition
    // met.
    signOut();
    settings->setIsEnabled(true);
    test::spinOnce();
    EXPECT_FALSE(engine->isRunning());
    // An anonymous account counts.
    signIn(QStringLiteral("anonymous-1"), true);
    EXPECT_TRUE(test::spinUntil([&] { return engine->isRunning(); }));
}

TEST_F(CheckerEngineTest, TheGlyphOfACleanFieldIsClearedToo)
{
    gateway.autoAnswer = answering({});
    startWith(QString());
    typeAndCheck(QStringLiteral("They were here."));
    ASSERT_TRUE(awaitStatus(Mac_CheckerStatus::clean()));
    // A clean field has a status but no findings. An engine that announced the clearing just when
    // it held findings would leave the glyph standing.
    ASSERT_FALSE(engine->findings());
    int cleared = 0;
    QObject::connect(engine.get(), &Mac_CheckerEngine::findingsCleared, [&] { ++cleared; });
    settings->setIsEnabled(false);
    EXPECT_EQ(cleared, 1) << "nothing would take the glyph away";
    EXPECT_FALSE(engine->status());
}

TEST_F(CheckerEngineTest, TheLogCarriesCountsAndRangesButNoTypedText)
{
    // The filter is global to the process and is put back once the messages have been recorded.
    // Debug output has to be on, or the messages of interest would not be written.
    QLoggingCategory::setFilterRules(QStringLiteral("checker.*.debug=true"));
    test::MessageRecorder recorder;
    const QString secret = QStringLiteral("Zebrafinchh");
    gateway.autoAnswer = answering({error("Grammar", "were", "was"), error("Spelling", secret, "Zebra finch")});
    startWith(QString());
    typeAndCheck(QStringLiteral("The %1 were singing. Its feathers were bright.").arg(secret));
    // The misspelled name counts once and were twice, once in each sentence.
    ASSERT_TRUE(awaitStatus(Mac_CheckerStatus::issues(3)));
    clock.advance(TextCheck::deepPassDelay);
    ASSERT_TRUE(awaitCalls(Endpoint::Deep, 2));
    runOn();
    QLoggingCategory::setFilterRules(QString());

    const QStringList messages = recorder.messages();
    // Exactly one such line proves that the logging was on; with no messages at all the loop below
    // would pass without having checked anything.
    EXPECT_TRUE(messages.filter(QStringLiteral("AI spans")).size() == 1) << messages.join(u'\n').toStdString();
    for (const QString &message : messages) {
        // Three words of the text, among them the flagged one, and the gateway's suggestion was,
        // which must stay out of the log as well.
        for (const QString &typed :
             {secret, QStringLiteral("singing"), QStringLiteral("feathers"), QStringLiteral("was")})
            EXPECT_FALSE(message.contains(typed)) << message.toStdString();
    }
}

TEST_F(CheckerEngineTest, StoppingCancelsTheTranslationOfMessages)
{
    const char *german = "Hier fehlt nach dem Nebensatz ein Komma, und das Verb steht an der falschen Stelle.";
    gateway.autoAnswer = answering({error("Grammar", "were", "was", german)});
    startWith(QString());
    typeAndCheck(QStringLiteral("They were late."));
    ASSERT_TRUE(awaitStatus(Mac_CheckerStatus::issues(1)));
    // The message is German while the user's language is English, so it is sent off for
    // translation once the finding is shown.
    ASSERT_TRUE(awaitCalls(Endpoint::Localize, 1));
    const Call localize = gateway.callsTo(Endpoint::Localize).first();
    EXPECT_EQ(localize.messages, QStringList{QString::fromUtf8(german)});

    settings->setIsEnabled(false);
    // Answered after the stop on purpose: a translation that arrives late must bring back neither
    // findings nor a status.
    gateway.answerMessages(localize, QStringList{QStringLiteral("A comma is missing after the clause.")});
    runOn();
    EXPECT_TRUE(localize.token.isCancelled());
    EXPECT_FALSE(engine->findings());
    EXPECT_FALSE(engine->status());
}

TEST_F(CheckerEngineTest, TranslatedMessagesReplaceTheShownOnes)
{
    const char *german = "Hier fehlt nach dem Nebensatz ein Komma, und das Verb steht an der falschen Stelle.";
    gateway.autoAnswer = answering({error("Grammar", "were", "was", german)});
    startWith(QString());
    typeAndCheck(QStringLiteral("They were late."));
    ASSERT_TRUE(awaitCalls(Endpoint::Localize, 1));
    // The shown finding gets its new message in place. The text is not typed again, and the clock
    // is not advanced.
    gateway.answerMessages(gateway.callsTo(Endpoint::Localize).first(), QStringList{"A comma is missing."});
    EXPECT_TRUE(test::spinUntil(
        [&] { return engine->findings() && engine->findings()->spans.first().message == u"A comma is missing."; },
        20s));
}

// The same engine over the real gateway client, aimed at the loopback gateway: what the engine holds
// back never leaves the process, and what it sends goes out as it would to the real one.
class CheckerEngineLoopbackTest : public CheckerEngineTest
{
protected:
    // The base class has already built an engine over the fake gateway. It is replaced before it
    // is wired, and the new one needs its own connection to shown. The loopback is installed
    // before the client is handed to the engine.
    CheckerEngineLoopbackTest()
    {
        loopback.installAsGateway();
        engine = std::make_unique<Mac_CheckerEngine>(services(desktop, CheckerGateway::standard()));
        QObject::connect(engine.get(), &Mac_CheckerEngine::findingsShown,
                         [this](const Mac_CheckerEngine::Findings &findings) { shown.append(findings); });
    }
    // Runs before the base destructor, and loopback goes between the two, so the engine has to be
    // gone by the end of this body. Releasing lets answers that are still held back finish. The
    // base class then resets an empty pointer, which does nothing.
    ~CheckerEngineLoopbackTest() override
    {
        // The engine's going cancels its requests; they unwind on the next turns, before the server goes.
        engine.reset();
        loopback.release();
        runOn();
    }

    // Whether a request that arrived carries the text.
    bool reached(const QString &text) const
    {
        // Searches the raw JSON body, so the text must not contain characters that JSON escapes,
        // such as quotes or line breaks.
        const QList<test::LoopbackGateway::RecordedRequest> requests = loopback.requests();
        return std::any_of(requests.begin(), requests.end(),
                           [&](const auto &request) { return request.body.contains(text.toUtf8()); });
    }

    test::RecordingErrorReporter reporter;
    test::MemoryKeychain keychain;
    test::LoopbackGateway loopback;
};

TEST_F(CheckerEngineLoopbackTest, FieldsItMustNotCheckAreNeverSentAndNothingIsShownOverThem)
{
    // Each case spoils one thing in a field that would otherwise be checked, so a refusal can be
    // traced to that thing.
    struct Case {
        const char *name;
        std::function<void(Mac_FocusedFieldSnapshot &)> make;
    };
    const Case cases[] = {
        {"this program's own field", [](auto &field) { field.appId = QStringLiteral("quillbox"); }},
        {"a password manager", [](auto &field) { field.appId = QStringLiteral("org.keepassxc.KeePassXC"); }},
        {"an application the rules exclude", [](auto &field) { field.appId = QStringLiteral("org.example.Blocked"); }},
        {"a password field",
         [](auto &field) {
             field.isPassword = true;
             field.refusedUnread = true;
         }},
        {"only spaces and line breaks", [](auto &field) { field.value = QStringLiteral("  \n \t "); }},
        {"an address", [](auto &field) { field.value = QStringLiteral("https://example.com/some/page"); }},
        // Nothing in them to check: a one-time code, a fragment of a card number.
        {"digits only", [](auto &field) { field.value = QStringLiteral("482913"); }},
        {"digits with spaces", [](auto &field) { field.value = QStringLiteral("4111 1111"); }},
        {"a card number", [](auto &field) { field.value = QStringLiteral("4111 1111 1111 1111"); }},
        {"an application that tells no place for its text",
         [](auto &field) { field.appId = QStringLiteral("org.example.Unplaced"); }},
    };
    settings->addBundleID(QStringLiteral("org.example.Blocked"));
    desktop.unplacedApps.insert(QStringLiteral("org.example.Unplaced"));
    // The answer holds a finding for the test sentence, so a field that was checked by mistake
    // would show it.
    loopback.on("/v3/grammar")
        .respond(
            200,
            R"({"text":"","errors":[{"type":"Grammar","message":"Verb.","original":"was","occurrence":1,"suggestion":"were"}]})");
    loopback.on("/v3/grammar/deep").respond(200, R"({"text":"","errors":[]})");
    startWith(QString());
    // The road is open: a field it may check reaches the gateway.
    const QString sentence = QStringLiteral("We was teh best.");
    typeAndCheck(sentence);
    ASSERT_TRUE(test::spinUntil(
        [&] { return engine->status() && engine->status()->kind == Mac_CheckerStatus::Kind::Issues; }, 20s));
    ASSERT_TRUE(reached(sentence));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = loopback.requests().size();
        // Cases that change just the application keep the sentence checked above, whose result
        // could come from the cache without a request. For them the missing status and findings
        // tell more than the request count.
        Mac_FocusedFieldSnapshot field = test::FakeCheckerDesktop::textField(sentence);
        c.make(field);
        desktop.field = field;
        desktop.report(ChangeKind::Focus);
        // Nothing stays shown over it, and no check starts once the typing pause is over.
        EXPECT_FALSE(engine->status());
        clock.advance(Mac_CheckDebouncer::interval);
        EXPECT_FALSE(engine->status());
        runOn();
        EXPECT_EQ(loopback.requests().size(), before);
        EXPECT_FALSE(engine->findings());
    }
}

// Over the gateway client and HTTP, as in the program: every sentence of the field is asked once,
// and a keystroke then asks for the one sentence it changed.
TEST_F(CheckerEngineLoopbackTest, AKeystrokeInA300SentenceFieldSendsOneSentence)
{
    loopback.on("/v3/grammar").respond(200, R"({"text":"","errors":[]})");
    startWith(QString());
    const auto sentTexts = [&] {
        QStringList texts;
        for (const test::LoopbackGateway::RecordedRequest &request : loopback.requests()) {
            // Counts the first pass alone; requests of the deep pass use another path.
            if (request.path == "/v3/grammar")
                texts.append(QJsonDocument::fromJson(request.body).object().value(u"text").toString());
        }
        return texts;
    };
    QString text;
    QList<qsizetype> starts;
    for (int i = 1; i <= 300; ++i) {
        starts.append(text.size());
        text += QStringLiteral("Sentence number %1 is here. ").arg(i);
    }
    typeAndCheck(text);
    // 300 requests over HTTP take longer than the fake's answers, hence the wider limit.
    ASSERT_TRUE(test::spinUntil([&] { return engine->status() == Mac_CheckerStatus::clean(); }, 60s));
    ASSERT_EQ(sentTexts().size(), 300);

    // One letter typed into the 200th sentence, the caret after it.
    const qsizetype at = starts.at(199) + 8;
    text.insert(at, u's');
    typeAndCheck(text, at + 1);
    ASSERT_TRUE(test::spinUntil([&] { return engine->status() == Mac_CheckerStatus::clean(); }, 60s));
    runOn();
    const QStringList sent = sentTexts();
    // 300 from the first check and one for the keystroke. The requests are listed in order of
    // arrival, so the new one is the last.
    ASSERT_EQ(sent.size(), 301);
    EXPECT_EQ(sent.last(), QStringLiteral("Sentences number 200 is here. "));
}

// The sentences nearest the caret are asked for together: none waits for another's answer.
TEST_F(CheckerEngineLoopbackTest, TheFirstFiveSentencesAreAllInFlightBeforeAnyAnswer)
{
    loopback.on("/v3/grammar").respondOnRelease(200, R"({"text":"","errors":[]})");
    startWith(QString());
    QStringList sentences;
    for (int i = 1; i <= TextCheck::sentenceChecksInFlight; ++i)
        sentences.append(QStringLiteral("Sentence number %1 is here.").arg(i));
    typeAndCheck(sentences.join(u' '));
    // No answer is given before the release, so a sentence that waited for another's answer would
    // not arrive and this wait would time out.
    EXPECT_TRUE(loopback.waitForRequests(TextCheck::sentenceChecksInFlight, 20s))
        << loopback.requests().size() << " arrived while the first answer was held back";
    loopback.release();
    EXPECT_TRUE(awaitStatus(Mac_CheckerStatus::clean()));
    QStringList sent;
    for (const test::LoopbackGateway::RecordedRequest &request : loopback.requests())
        sent.append(QJsonDocument::fromJson(request.body).object().value(u"text").toString().trimmed());
    // Requests sent together may arrive in any order. The expected list is in sorted order already
    // because its numbers have one digit; from ten on, text order and counting order would differ.
    sent.sort();
    EXPECT_EQ(sent, sentences);
}

} // namespace
