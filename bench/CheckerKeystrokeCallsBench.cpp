// Run inside scripts/headless-desktop: what one keystroke in a field of 300 sentences asks of the
// other application, and how long the GUI thread stalls meanwhile. The engine follows the Qt fixture's
// multi-line field and the overlay draws what it publishes, both as in the program; the gateway answers
// in the process at once, one finding a sentence and one more from the deep pass. The whole field is
// checked once; then a digit is typed into a sentence in the middle, five times over, and each
// keystroke is followed to its deep result drawn: every method call the fixture receives on the
// accessibility bus meanwhile is counted with dbus-monitor, and a 1 ms timer on the GUI thread times
// the longest wait between its ticks. The debounce and the deep pass's delay are taken out by a
// manual clock.
//   scripts/headless-desktop --compositor --window-manager -- build/rel/bin/bench_checker_keystroke_calls

#include "BusCallCounter.h"
#include "FixtureProcess.h"
#include "FollowingChecker.h"

#include "Quillbox/checker/model/CheckerGateway.h"
#include "Quillbox/checker/model/TextCheck.h"
#include "Quillbox/platform/accessibility/AtspiBus.h"
#include "Quillbox/platform/concurrency/ManualScheduler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace quillbox;
using bench::awaitLine;
using bench::median;
using bench::runFor;
using bench::spinUntil;
using namespace std::chrono_literals;

namespace {

constexpr int sentences = 300;
constexpr int keystrokes = 5;

// Sentence i as the field holds it, with the digits typed into its number.
QString sentence(int i, const QString &typed = {})
{
    return QStringLiteral("Sentence %1%2 is here and says a few words about the weather. ").arg(i).arg(typed);
}

QString field(int edited = -1, const QString &typed = {})
{
    QString text;
    for (int i = 1; i <= sentences; ++i)
        text += sentence(i, i == edited ? typed : QString());
    return text.trimmed();
}

// The longest wait between two ticks of a 1 ms timer on the GUI thread: the longest the thread did
// not get back to its event loop.
class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceTick.nsecsElapsed() / 1e6);
            m_sinceTick.restart();
        });
    }
    void start()
    {
        m_longest = 0;
        m_sinceTick.start();
        m_timer.start();
    }
    double stop()
    {
        m_timer.stop();
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    double m_longest = 0;
};

int total(const QMap<QString, int> &calls)
{
    int sum = 0;
    for (const int count : calls)
        sum += count;
    return sum;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.path().toUtf8());
    qputenv("LANG", "en_US.UTF-8");
    // Outlives the application, whose end takes the engine and its timers with it.
    ManualScheduler clock;
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("QuillboxMac.Checker.debug=false"));

    const std::optional<QString> busAddress = bench::BusCallCounter::accessibilityBusAddress();
    if (!busAddress)
        return 1;
    QProcess fixture;
    const std::optional<Mac_FocusedFieldSnapshot> snapshot
        = bench::startFixtureWithField(fixture, QStringLiteral(QUILLBOX_QT_FIXTURE), "multi", QStringLiteral("Start."));
    const std::optional<AtspiBus::Address> address
        = snapshot ? AtspiBus::addressOf(snapshot->element.object()) : std::nullopt;
    if (!address)
        return 1;

    Scheduler::setShared(&clock);
    bench::FollowingChecker checker(
        GrammarSpansResponse{QString(),
                             {{QStringLiteral("Grammar"), QStringLiteral("Tense."), QStringLiteral("is here"), 1,
                               QStringLiteral("was here"), std::nullopt, std::nullopt}}},
        GrammarSpansResponse{QString(),
                             {{QStringLiteral("Style"), QStringLiteral("Word choice."), QStringLiteral("weather"), 1,
                               QStringLiteral("climate"), std::nullopt, std::nullopt}}});
    if (!checker.start())
        return 1;
    const Mac_CheckerEngine &engine = checker.engine;
    const Mac_OverlayController &overlay = checker.overlay;
    // The fixture's window becoming active restarts the engine on it; that settles first.
    runFor(1500);

    // The field checked to its deep result, every finding drawn: a first pass and a deep one a sentence.
    const auto checkToTheEnd = [&](const QString &text) {
        if (!spinUntil([&] { return engine.isChecking() || (engine.findings() && engine.findings()->text == text); }))
            return false;
        clock.advance(Mac_CheckDebouncer::interval);
        if (!spinUntil([&] {
                return engine.findings() && !engine.findings()->provisional && engine.findings()->text == text;
            }))
            return false;
        clock.advance(TextCheck::deepPassDelay);
        if (!spinUntil([&] { return engine.findings() && engine.findings()->spans.size() == 2 * sentences; }))
            return false;
        // What the overlay does with the last result, and the safety tick after it.
        clock.advance(Mac_OverlayController::safetyInterval);
        runFor(300);
        return !overlay.hitTargets().isEmpty();
    };
    clock.advance(1000ms);
    // The engine hears the field once it changes.
    const QString first = field();
    fixture.write(("set multi " + first + "\n").toUtf8());
    awaitLine(fixture, "ok");
    if (!checkToTheEnd(first)) {
        std::fprintf(stderr, "the whole field's findings were not drawn (%lld findings, %lld drawn, status %d)\n",
                     engine.findings() ? qlonglong(engine.findings()->spans.size()) : -1LL,
                     qlonglong(overlay.hitTargets().size()), engine.status() ? int(engine.status()->kind) : -1);
        return 1;
    }

    std::vector<double> callCounts;
    std::vector<double> stalls;
    QMap<QString, int> members;
    for (int keystroke = 0; keystroke < keystrokes; ++keystroke) {
        const QString text = field(sentences / 2 + keystroke, QString::number(keystroke));
        bench::BusCallCounter counter(*busAddress, address->service);
        if (!counter.start()) {
            std::fprintf(stderr, "dbus-monitor did not start\n");
            return 1;
        }
        StallMeter meter;
        meter.start();
        fixture.write(("set multi " + text + "\n").toUtf8());
        awaitLine(fixture, "ok");
        const bool drawn = checkToTheEnd(text);
        stalls.push_back(meter.stop());
        const QMap<QString, int> calls = counter.stop();
        if (!drawn) {
            std::fprintf(stderr, "keystroke %d: its findings were not drawn\n", keystroke);
            return 1;
        }
        callCounts.push_back(total(calls));
        for (auto it = calls.begin(); it != calls.end(); ++it)
            members[it.key()] += it.value();
    }
    std::printf("one keystroke in a %d-sentence field (%lld UTF-16 units), %d findings drawn, over %d keystrokes:\n",
                sentences, qlonglong(first.size()), 2 * sentences, keystrokes);
    std::printf("  calls the field's application received: median %.0f (min %.0f, max %.0f)\n", median(callCounts),
                *std::min_element(callCounts.begin(), callCounts.end()),
                *std::max_element(callCounts.begin(), callCounts.end()));
    std::printf("  the GUI thread's longest stall: median %.1f ms (max %.1f ms)\n", median(stalls),
                *std::max_element(stalls.begin(), stalls.end()));
    std::printf("  calls by member, per keystroke:\n");
    for (auto it = members.begin(); it != members.end(); ++it)
        std::printf("    %-24s %.1f\n", qPrintable(it.key()), double(it.value()) / keystrokes);
    std::fflush(stdout);
    fixture.closeWriteChannel();
    fixture.waitForFinished(5000);
    return 0;
}
