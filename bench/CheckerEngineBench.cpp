// Run inside scripts/headless-desktop: the checker engine's own work for a 12-sentence field of the
// Qt fixture window, from the end of the debounce to the shown result, with a loopback gateway that
// answers every request at once. The debounce is taken out by a manual clock; what remains is
// language detection, the spelling scan, the twelve requests on loopback and the resolution of their
// answers (the field's text is the one its observer heard, so the check reads nothing over AT-SPI).

#include "AnsweringGateway.h"
#include "FixtureProcess.h"
#include "GrammarServer.h"

#include "Quillbox/checker/model/CheckerGateway.h"
#include "Quillbox/checker/model/Mac_CheckerCustomRulesStore.h"
#include "Quillbox/checker/model/Mac_CheckerEngine.h"
#include "Quillbox/checker/model/Mac_CheckerIgnoreWordsStore.h"
#include "Quillbox/checker/model/Mac_CheckerOnboardingCoordinator.h"
#include "Quillbox/checker/model/Mac_CheckerSessionDismissStore.h"
#include "Quillbox/checker/model/Mac_CheckerSettingsStore.h"
#include "Quillbox/core/InstallationIdentity.h"
#include "Quillbox/platform/bundle/InfoDictionary.h"
#include "Quillbox/platform/cloud/CloudAuth.h"
#include "Quillbox/platform/concurrency/ManualScheduler.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace quillbox;
using bench::awaitLine;
using bench::median;
using namespace std::chrono_literals;

namespace {

// What every thread of this process has run so far: under a loaded machine the wall time also
// counts the waits for a core.
double processCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

bool spinUntil(const std::function<bool()> &condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, QFile::encodeName(home.path()));
    qputenv("LANG", "en_US.UTF-8");
    // Outlives the application, whose end takes the engine and its timers with it.
    ManualScheduler clock;
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("QuillboxMac.Checker.debug=false"));

    // Every grammar request gets one finding on "is here", everything else nothing.
    const bench::GrammarServer server(
        {{"/v3/grammar",
          R"({"text":"","errors":[{"type":"Grammar","message":"Tense.","original":"is here","occurrence":1,"suggestion":"was here"}]})"}});
    const QString base = server.baseAddress();
    QFile info(home.filePath(QStringLiteral("Info.json")));
    info.open(QIODevice::WriteOnly);
    info.write(QJsonDocument(QJsonObject{{"deployment", QJsonObject{{"gatewayBaseAddress", base}}}}).toJson());
    info.close();
    qputenv("QUILLBOX_INFO", QFile::encodeName(info.fileName()));
    InfoDictionary::reload();
    QCoro::waitFor(InstallationIdentity::shared().currentOrAnonymousUser());

    QProcess fixture;
    fixture.start(QStringLiteral(QUILLBOX_QT_FIXTURE), {});
    if (!awaitLine(fixture, "ready")) {
        std::fprintf(stderr, "the fixture window did not start\n");
        return 1;
    }
    fixture.write("focus multi\n");
    awaitLine(fixture, "ok");

    Scheduler::setShared(&clock);
    // GATEWAY=inprocess answers without the loopback server and the gateway client.
    bench::AnsweringGateway answering(
        GrammarSpansResponse{QString(),
                             {{QStringLiteral("Grammar"), QStringLiteral("Tense."), QStringLiteral("is here"), 1,
                               QStringLiteral("was here"), std::nullopt, std::nullopt}}},
        GrammarSpansResponse());
    const bool inProcess = qgetenv("GATEWAY") == "inprocess";
    Mac_CheckerEngine engine({CheckerDesktop::standard(),
                              inProcess ? static_cast<CheckerGateway &>(answering) : CheckerGateway::standard(),
                              CloudAuth::shared(), Mac_CheckerSettingsStore::shared(),
                              Mac_CheckerCustomRulesStore::shared(), Mac_CheckerIgnoreWordsStore::shared(),
                              Mac_CheckerSessionDismissStore::shared(), Mac_CheckerOnboardingCoordinator::shared()});
    engine.wire();
    if (!spinUntil([&] { return engine.isRunning(); })) {
        std::fprintf(stderr, "the engine did not start: is accessibility enabled on the bus?\n");
        return 1;
    }
    // The fixture's window becoming active restarts the engine on it; that settles first.
    QElapsedTimer settle;
    settle.start();
    spinUntil([&] { return settle.elapsed() > 1500; });
    clock.advance(1000ms);

    constexpr int kRounds = 30;
    std::vector<double> rounds;
    std::vector<double> cpuRounds;
    for (int round = 0; round < kRounds; ++round) {
        QString text;
        for (int sentence = 1; sentence <= 12; ++sentence)
            text += QStringLiteral("Sentence %1 of round %2 is here. ").arg(sentence).arg(round);
        text = text.trimmed();
        fixture.write(("set multi " + text + "\n").toUtf8());
        awaitLine(fixture, "ok");
        // The change was heard once the engine marks the field as being checked.
        if (!spinUntil([&] { return engine.isChecking(); })) {
            std::fprintf(stderr, "the engine did not hear the fixture's field\n");
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = processCpuMilliseconds();
        clock.advance(Mac_CheckDebouncer::interval);
        const bool shown = spinUntil([&] {
            return engine.findings() && !engine.findings()->provisional && engine.findings()->text == text
                && engine.findings()->spans.size() == 12;
        });
        const double elapsed = timer.nsecsElapsed() / 1e6;
        const double cpu = processCpuMilliseconds() - cpuStart;
        if (!shown) {
            std::fprintf(stderr, "no result in round %d: findings %d, spans %lld, status %d, same text %d\n", round,
                         bool(engine.findings()), engine.findings() ? qlonglong(engine.findings()->spans.size()) : -1LL,
                         engine.status() ? int(engine.status()->kind) : -1,
                         engine.findings() && engine.findings()->text == text);
            return 1;
        }
        if (round > 0) {
            rounds.push_back(elapsed);
            cpuRounds.push_back(cpu);
        }
    }
    std::printf("%s: 12-sentence field, %lld UTF-16 units: debounce end to shown result, median of %zu: %.2f ms "
                "(min %.2f, max %.2f); CPU time of the whole process meanwhile %.2f ms (min %.2f)\n",
                inProcess ? "in-process gateway" : "loopback gateway",
                qlonglong(QStringLiteral("Sentence 1 of round 1 is here. ").size() * 12), rounds.size(), median(rounds),
                *std::min_element(rounds.begin(), rounds.end()), *std::max_element(rounds.begin(), rounds.end()),
                median(cpuRounds), *std::min_element(cpuRounds.begin(), cpuRounds.end()));
    // What reading the focused field costs: the check itself takes the text the observer heard, and
    // the observer reads once per burst of changes, awaited while the GUI thread runs on.
    std::vector<double> snapshots;
    std::vector<double> reads;
    const Mac_AXElement field = engine.field();
    for (int round = 0; round < 20; ++round) {
        QElapsedTimer timer;
        timer.start();
        Mac_FocusedFieldSnapshot::capture();
        snapshots.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        QCoro::waitFor(Mac_AXElement::readText(field));
        reads.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("reads of the focused field, median of %zu: whole snapshot with the guard's questions (blocking) "
                "%.2f ms; the observer's awaited read of text and selection %.2f ms\n",
                snapshots.size(), median(snapshots), median(reads));
    std::fflush(stdout);
    fixture.closeWriteChannel();
    fixture.waitForFinished(5000);
    return 0;
}
