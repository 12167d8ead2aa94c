// One keystroke in a long field: by default fields of 10,000 and 50,000 words (12 words to a
// sentence), or the word counts given. The whole field is checked once, then one digit is typed
// into the sentence in the middle, five times over, and each keystroke's check is measured: the
// gateway calls it makes, first pass and deep pass, and its time from the end of the debounce to
// the shown result (wall and the process's CPU time). The debounce and the deep pass's delay are
// taken out by a manual clock. Two gateways, each in a process of its own: one in the process that
// answers at once (what is left is the engine's own work), and the gateway client over loopback
// (credentials, keychain and HTTP included). The floor, in the same run: the field split into
// sentences and every sentence looked up in a hash, the least a check of the whole field does.
//   scripts/headless-desktop --keyring -- build/rel/bin/bench_checker_long_field [WORDS ...]
#include "AnsweringGateway.h"
#include "FixtureProcess.h"
#include "GrammarServer.h"

#include "Quillbox/checker/model/CheckerDesktop.h"
#include "Quillbox/checker/model/CheckerLanguageDetection.h"
#include "Quillbox/checker/model/DeepSpanCache.h"
#include "Quillbox/checker/model/Mac_CheckerCustomRulesStore.h"
#include "Quillbox/checker/model/Mac_CheckerEngine.h"
#include "Quillbox/checker/model/Mac_CheckerIgnoreWordsStore.h"
#include "Quillbox/checker/model/Mac_CheckerOnboardingCoordinator.h"
#include "Quillbox/checker/model/Mac_CheckerSessionDismissStore.h"
#include "Quillbox/checker/model/Mac_CheckerSettingsStore.h"
#include "Quillbox/checker/model/Mac_LocalSpellChecker.h"
#include "Quillbox/checker/model/Mac_SentenceSpanCache.h"
#include "Quillbox/checker/model/SpellingSpanCache.h"
#include "Quillbox/checker/model/TextCheck.h"
#include "Quillbox/checker/model/WordCompletion.h"
#include "Quillbox/core/InstallationIdentity.h"
#include "Quillbox/platform/bundle/InfoDictionary.h"
#include "Quillbox/platform/cloud/CloudAuth.h"
#include "Quillbox/platform/concurrency/ManualScheduler.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace quillbox;
using bench::median;
using bench::spinUntil;
using namespace std::chrono_literals;

namespace {

// Has to match the words sentence() writes, since runOnce() divides by it: "Sentence 1 is here and
// says a few words about the weather." counts 12 with its number.
constexpr int wordsPerSentence = 12;
// Serves as the round count for the floor and the separate pieces too, so each printed median is
// the middle of five values.
constexpr int keystrokes = 5;

// "is here" stands once in a sentence, so occurrence 1 can be placed in every one of them. The
// in-process gateway gives this object as it is; the loopback server gives the same finding as
// JSON.
const GrammarErrorSpan grammarFinding{QStringLiteral("Grammar"),
                                      QStringLiteral("Tense."),
                                      QStringLiteral("is here"),
                                      1,
                                      QStringLiteral("was here"),
                                      std::nullopt,
                                      std::nullopt};
// Its original, "weather", shares no characters with "is here". Both findings can therefore stand
// side by side, which the wait for two spans a sentence after the deep pass relies on.
const GrammarErrorSpan deepFinding{QStringLiteral("Style"),
                                   QStringLiteral("Word choice."),
                                   QStringLiteral("weather"),
                                   1,
                                   QStringLiteral("climate"),
                                   std::nullopt,
                                   std::nullopt};

// Counts the CPU time of every thread in the process, so it can exceed the wall time, and leaves
// out time spent blocked. Only differences between two readings mean anything here. A reading of 2
// s and 500,000,000 ns comes out as 2500 ms.
double processCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Sentence i as the field holds it: 12 words, the second its number.
QString sentence(int i)
{
    // The number makes each sentence's text unique, so a cache keyed by text cannot answer for one
    // sentence with another's entry. The trailing space keeps the sentences apart when they are
    // joined.
    return QStringLiteral("Sentence %1 is here and says a few words about the weather. ").arg(i);
}

// One focused text field that the benchmark types into, heard as typed.
class TypedDesktop final : public CheckerDesktop
{
public:
    // The field is updated before the callback runs, because heardField() hands out m_field: a
    // listener that reads it during the call must already find the new text and caret. With nobody
    // attached, the text is only stored.
    void type(const QString &text, qsizetype caret)
    {
        m_field.value = text;
        m_field.selectedRange = TextRange{caret, 0};
        if (m_onChange)
            m_onChange(ChangeKind::Value);
    }

    std::optional<Mac_FocusedFieldSnapshot> heardField() override { return m_field; }
    // Carries the same id and process number as m_field, so the focused field belongs to the
    // application in front.
    std::optional<Application> frontmostApplication() override
    {
        return Application{QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), 4242};
    }
    std::optional<QString> ownApplicationId() override { return QStringLiteral("quillbox"); }
    bool marksMisspelled(const Mac_AXElement &, const QString &, TextRange) override { return false; }
    bool placesText(const Mac_FocusedFieldSnapshot &) override { return true; }
    // The process id is ignored, as there is only one field. A second attach replaces the first
    // listener, and detach() leaves type() with nobody to tell.
    void attach(std::optional<qint64>, std::function<void(ChangeKind)> onChange) override
    {
        m_onChange = std::move(onChange);
    }
    void detach() override { m_onChange = nullptr; }
    void watchActivations(std::function<void(std::optional<qint64>)>) override { }
    void stopWatchingActivations() override { }
    bool isProcessTrusted() override { return true; }
    // Grants the permission inside the call itself, so no timer is needed that the manual clock
    // would have to drive.
    void startPermissionPolling(std::function<void(bool)> onChange) override { onChange(true); }
    void stopPermissionPolling() override { }

private:
    // Filled once by a lambda called on the spot. The value stays empty until the first type(),
    // which changes only the text and the selection.
    Mac_FocusedFieldSnapshot m_field = [] {
        Mac_FocusedFieldSnapshot field;
        field.appId = QStringLiteral("org.example.Editor");
        field.pid = 4242;
        field.role = QStringLiteral("text");
        field.isTextRole = true;
        field.selectedRange = TextRange{0, 0};
        return field;
    }();
    std::function<void(ChangeKind)> m_onChange;
};

// Running totals since the process began, not counts for one keystroke; a keystroke's share is the
// difference between two readings.
struct Calls {
    int grammar = 0;
    int deep = 0;
};

// One process: the whole field checked, then the keystrokes measured; prints one line.
int runOnce(const QByteArray &mode, int words)
{
    // Declared first so that it is removed last, after the application and the engine are gone.
    // The variables point into it before anything reads a path, which keeps the run off the user's
    // own settings and caches.
    QTemporaryDir home;
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, QFile::encodeName(home.path()));
    qputenv("LANG", "en_US.UTF-8");
    // Outlives the application, whose end takes the engine and its timers with it.
    ManualScheduler clock;
    // QApplication keeps references to argc and argv, so they are locals declared ahead of it. The
    // made-up list also keeps the run's own arguments away from Qt.
    int argc = 1;
    char name[] = "bench_checker_long_field";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("QuillboxMac.Checker.debug=false"));

    // Writes a finding as the body of a response with a single error. The two optional fields are
    // left out, as both findings have them empty.
    const auto encoded = [](const GrammarErrorSpan &finding) {
        return QJsonDocument(QJsonObject{{"text", ""},
                                         {"errors",
                                          QJsonArray{QJsonObject{{"type", finding.type},
                                                                 {"message", finding.message},
                                                                 {"original", finding.original},
                                                                 {"occurrence", finding.occurrence},
                                                                 {"suggestion", finding.suggestion}}}}})
            .toJson(QJsonDocument::Compact);
    };
    // Has to exist before Info.json is written, because the file names its address. It is set up
    // in both modes, so the two runs start alike and differ in the gateway handed to the engine.
    bench::GrammarServer server({{"/v3/grammar", encoded(grammarFinding)}, {"/v3/grammar/deep", encoded(deepFinding)}});
    QFile info(home.filePath(QStringLiteral("Info.json")));
    if (!info.open(QIODevice::WriteOnly)
        || info.write(
               QJsonDocument(QJsonObject{{"deployment", QJsonObject{{"gatewayBaseAddress", server.baseAddress()}}}})
                   .toJson())
            < 0)
        qFatal("cannot write Info.json");
    // Closing flushes the text to disk. The file must be complete and QUILLBOX_INFO set before
    // reload() reads them, or the gateway address would not be found.
    info.close();
    qputenv("QUILLBOX_INFO", QFile::encodeName(info.fileName()));
    InfoDictionary::reload();
    // Runs the event loop until the identity is there. This comes before the manual clock is
    // installed, since from then on whatever waits on the shared scheduler stands still until
    // advance() is called.
    QCoro::waitFor(InstallationIdentity::shared().currentOrAnonymousUser());
    Scheduler::setShared(&clock);

    bench::AnsweringGateway answering(GrammarSpansResponse{QString(), {grammarFinding}},
                                      GrammarSpansResponse{QString(), {deepFinding}});
    const bool inProcess = mode == "inprocess";
    // Reads the counters of whichever gateway this run uses, so the measuring code below is the
    // same for both modes.
    const auto calls = [&]() -> Calls {
        if (inProcess)
            return {answering.grammarCalls, answering.deepCalls};
        return {server.answered("/v3/grammar"), server.answered("/v3/grammar/deep")};
    };
    // Declared before the engine, which is handed it by reference, and so destroyed after it.
    TypedDesktop desktop;
    Mac_CheckerEngine engine({desktop,
                              inProcess ? static_cast<CheckerGateway &>(answering) : CheckerGateway::standard(),
                              CloudAuth::shared(), Mac_CheckerSettingsStore::shared(),
                              Mac_CheckerCustomRulesStore::shared(), Mac_CheckerIgnoreWordsStore::shared(),
                              Mac_CheckerSessionDismissStore::shared(), Mac_CheckerOnboardingCoordinator::shared()});
    engine.wire();
    if (!spinUntil([&] { return engine.isRunning(); }))
        qFatal("the engine did not start");
    // Lets any debounce begun at the start run out, so that it does not fall into the first
    // measured check.
    clock.advance(Mac_CheckDebouncer::interval);

    // Rounds up to whole sentences: 10,000 words give 10,011 / 12 = 834 sentences, which hold
    // 10,008 words.
    const int sentences = (words + wordsPerSentence - 1) / wordsPerSentence;
    QString text;
    // Offsets in UTF-16 units, counted from zero while the sentences are numbered from one:
    // starts.at(0) belongs to "Sentence 1".
    QList<qsizetype> starts;
    for (int i = 1; i <= sentences; ++i) {
        starts.append(text.size());
        text += sentence(i);
    }
    // The first pass's finding and the deep pass's in every sentence.
    const auto shown = [&](const QString &expected, qsizetype spans) {
        // Each condition shuts out a different early result: the text one left from the previous
        // keystroke, the provisional flag an unfinished one, and the span count tells the passes
        // apart. With 834 sentences the first pass ends at 834 spans and the deep pass at 1668.
        return spinUntil([&] {
            const std::optional<Mac_CheckerEngine::Findings> &findings = engine.findings();
            return findings && !findings->provisional && findings->text == expected && findings->spans.size() == spans;
        });
    };
    // Types a text and times its two passes one after the other. The engine must be idle on entry,
    // with the last check followed to its deep result, or leftover work would be counted here. A
    // result that does not come ends the process.
    const auto check = [&](const QString &typed, qsizetype caret) {
        desktop.type(typed, caret);
        // Stops 1 ms short of the debounce's end, so that the work of hearing the change stays
        // outside the timing. The last millisecond, advanced after the timer starts, sets off the
        // check.
        clock.advance(Mac_CheckDebouncer::interval - 1ms);
        struct Pass {
            double wall = 0;
            double cpu = 0;
        } first, deep;
        QElapsedTimer wall;
        const double cpuStart = processCpuMilliseconds();
        wall.start();
        clock.advance(1ms);
        if (!shown(typed, sentences))
            qFatal("no first-pass result for %lld units: %lld spans shown", qlonglong(typed.size()),
                   engine.findings() ? qlonglong(engine.findings()->spans.size()) : -1LL);
        // Values in braces are evaluated from left to right, so the wall time is taken before the
        // CPU clock is read.
        first = {double(wall.nsecsElapsed()) / 1e6, processCpuMilliseconds() - cpuStart};
        const double deepCpuStart = processCpuMilliseconds();
        wall.restart();
        // The deep pass is held back by the manual clock until this call, so neither its delay nor
        // any of its work counts towards the first pass.
        clock.advance(TextCheck::deepPassDelay);
        if (!shown(typed, 2 * qsizetype(sentences)))
            qFatal("no deep-pass result for %lld units: %lld spans shown", qlonglong(typed.size()),
                   engine.findings() ? qlonglong(engine.findings()->spans.size()) : -1LL);
        deep = {double(wall.nsecsElapsed()) / 1e6, processCpuMilliseconds() - deepCpuStart};
        return std::pair{first, deep};
    };

    QElapsedTimer whole;
    whole.start();
    // Besides being timed, this check fills the engine's caches, so that the keystrokes after it
    // meet a field in which one sentence is new. The two separate times are not needed here.
    check(text, text.size());
    const double wholeSeconds = double(whole.elapsed()) / 1e3;
    const Calls wholeCalls = calls();

    std::vector<double> firstWall, firstCpu, deepWall, deepCpu;
    std::vector<double> grammarCalls, deepCalls;
    // A digit typed after the number of the middle sentence each time: one sentence changes.
    const qsizetype at = starts.at(sentences / 2) + QStringLiteral("Sentence %1").arg(sentences / 2 + 1).size();
    for (int keystroke = 0; keystroke < keystrokes; ++keystroke) {
        // Each digit goes behind the one before: 418 becomes 4187, then 41877. The number is then
        // larger than any other in the field, so the changed sentence never equals one already
        // checked, and every keystroke asks for something new.
        text.insert(at + keystroke, u'7');
        const Calls before = calls();
        const auto [first, deep] = check(text, at + keystroke + 1);
        const Calls after = calls();
        firstWall.push_back(first.wall);
        firstCpu.push_back(first.cpu);
        deepWall.push_back(deep.wall);
        deepCpu.push_back(deep.cpu);
        grammarCalls.push_back(after.grammar - before.grammar);
        deepCalls.push_back(after.deep - before.deep);
    }

    // The floor: the split and one hash lookup per sentence.
    QHash<QString, int> seen;
    // Built from the text as the last keystroke left it, the same text the rounds below split, so
    // every lookup hits.
    for (const Mac_SentenceSegmenter::Segment &segment : Mac_SentenceSegmenter::segments(text))
        seen.insert(segment.text, 0);
    std::vector<double> floors;
    for (int round = 0; round < keystrokes; ++round) {
        QElapsedTimer timer;
        timer.start();
        int hits = 0;
        for (const Mac_SentenceSegmenter::Segment &segment : Mac_SentenceSegmenter::segments(text))
            hits += seen.contains(segment.text) ? 1 : 0;
        floors.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Makes sure the splitter found exactly the sentences written, and uses the hits, so the
        // lookups cannot be dropped as dead code.
        if (hits != sentences)
            qFatal("the floor missed a sentence");
    }

    // Where a keystroke's time goes: the pieces of a check over the whole field, each alone.
    const auto timed = [&](const std::function<void()> &piece) {
        std::vector<double> times;
        for (int round = 0; round < keystrokes; ++round) {
            QElapsedTimer timer;
            timer.start();
            piece();
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        return median(times);
    };
    const QList<Mac_SentenceSegmenter::Segment> segments = Mac_SentenceSegmenter::segments(text);
    // Gives every sentence an entry under its text, as a field already checked would have, so the
    // timed lookup below is that of a filled cache.
    Mac_SentenceSpanCache cache;
    for (const Mac_SentenceSegmenter::Segment &segment : segments)
        cache.insert({ResolvedGrammarSpan{{9, 7},
                                          QStringLiteral("Grammar"),
                                          QStringLiteral("Tense."),
                                          QStringLiteral("is here"),
                                          QStringLiteral("was here")}},
                     segment.text);
    const QSet<QString> user{QStringLiteral("en")};
    const double language = timed([&] { detectLanguage(text); });
    const double split = timed([&] { Mac_SentenceSegmenter::segments(text); });
    const double lookups = timed([&] { TextCheck::cachedSpans(segments, cache); });
    const double spelling = timed([&] { Mac_LocalSpellChecker::scan(text, QStringLiteral("en"), user); });
    // What a keystroke's check spells: the field through the spelling cache, one sentence changed.
    SpellingSpanCache spellingCache;
    // Untimed: fills the spelling cache, so the rounds below pay for the changed sentence and not
    // for a first scan.
    Mac_LocalSpellChecker::scanBySentence(text, segments, QStringLiteral("en"), user, spellingCache);
    QString spelled = text;
    // Every round inserts another 7 into its own copy, so the edited sentence is new to the cache
    // each time while the others stay as they were. The other pieces go on timing the unchanged
    // text.
    const double spellingBySentence = timed([&] {
        spelled.insert(at, u'7');
        Mac_LocalSpellChecker::scanBySentence(spelled, Mac_SentenceSegmenter::segments(spelled), QStringLiteral("en"),
                                              user, spellingCache);
    });
    const double finished = timed([&] { WordCompletion::completedWordCount(text); });
    // A copy, because insert() changes the string it is called on. The space falls between the
    // number and the digits typed after it.
    const QString typed = QString(text).insert(at, u' ');
    const double closing = timed([&] { WordCompletion::closesAWord(text, typed); });
    // Builds the key of every sentence from its surroundings and its text. Adding up the sizes and
    // testing the sum keeps the results in use, so the work is not optimised away.
    const double deepKeys = timed([&] {
        qsizetype units = 0;
        for (const Mac_SentenceSegmenter::Segment &segment : segments)
            units += DeepSpanCache::deepKey(DeepSpanCache::deepContext(text, segment.range.location), segment.text)
                         .size();
        if (units == 0)
            qFatal("no deep keys");
    });
    std::printf("%d words (%d sentences, %lld UTF-16 units), %s gateway: whole field checked in %.1f s with %d + %d "
                "calls; per keystroke (medians of %d) %.0f + %.0f calls (first pass + deep pass), first pass %.1f ms "
                "wall %.1f ms CPU, deep pass %.1f ms wall %.1f ms CPU; floor (split + hash lookups) %.1f ms\n",
                words, sentences, qlonglong(text.size()), inProcess ? "in-process" : "loopback", wholeSeconds,
                wholeCalls.grammar, wholeCalls.deep, keystrokes, median(grammarCalls), median(deepCalls),
                median(firstWall), median(firstCpu), median(deepWall), median(deepCpu), median(floors));
    std::printf("  pieces alone: language %.1f ms, split %.1f ms, cached spans of every sentence %.1f ms, spelling "
                "scan of the whole field %.1f ms, spelling by sentence after a keystroke (split included) %.1f ms, "
                "finished words %.1f ms, whether a keystroke finished a word %.2f ms, deep keys %.1f ms\n",
                language, split, lookups, spelling, spellingBySentence, finished, closing, deepKeys);
    std::fflush(stdout);
    return 0;
}

} // namespace

// Without "run" the program only hands out work: it starts itself again for each size and gateway,
// one child at a time, so that they do not compete for the processor and each begins with empty
// caches and fresh shared objects. Three word counts also make four arguments, so the word "run"
// is what marks a child.
int main(int argc, char **argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "run")
        return runOnce(argv[2], QByteArray(argv[3]).toInt());
    // A platform chosen by the caller is kept. The children inherit the setting, and it is they
    // who create the QApplication.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(QByteArray(argv[i]).toInt());
    if (sizes.isEmpty())
        sizes = {10'000, 50'000};
    for (const int words : sizes) {
        for (const char *mode : {"inprocess", "loopback"}) {
            QProcess child;
            // The children write straight to this process's output, so their result lines appear
            // without being collected here.
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QString::fromLocal8Bit(argv[0]),
                        {QStringLiteral("run"), QString::fromLatin1(mode), QString::number(words)});
            // Waits without a time limit, as a large field may take long. A child that could not
            // be started also fails here, and the first failure ends the whole run.
            if (!child.waitForFinished(-1) || child.exitCode() != 0) {
                std::fprintf(stderr, "the %s run at %d words failed\n", mode, words);
                return 1;
            }
        }
    }
    return 0;
}
