// Run inside scripts/headless-desktop --window-manager: what the checker asks of the other application
// while nobody types. The Qt fixture's multi-line field shows three findings for 10 s; then the field
// loses the focus without another element taking it (as an office paragraph scrolled away by the wheel
// does) and the count runs 10 s more. Last, the engine and the overlay, as in the program, follow the
// GTK 4 fixture's view, which tells its text but no place on screen for it, for 10 s after its text
// came. Every method call the fixture receives on the accessibility bus is counted with dbus-monitor,
// and those that walk a tree (children asked for) are counted apart.

#include "BusCallCounter.h"
#include "FixtureProcess.h"
#include "FollowingChecker.h"

#include "Quillbox/platform/accessibility/AtspiBus.h"
#include "Quillbox/platform/accessibility/Mac_FocusedFieldSnapshot.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace quillbox;
using bench::awaitLine;
using bench::runFor;

namespace {

// The calls the service received while the event loop ran for 10 s, by member.
QMap<QString, int> callsDuring10s(const QString &busAddress, const QString &service)
{
    bench::BusCallCounter counter(busAddress, service);
    if (!counter.start())
        return {};
    runFor(10000);
    return counter.stop();
}

void report(const char *what, const QMap<QString, int> &calls)
{
    int total = 0;
    int walking = 0;
    for (auto it = calls.begin(); it != calls.end(); ++it) {
        total += it.value();
        if (it.key() == u"GetChildAtIndex" || it.key() == u"GetChildren" || it.key() == u"ChildCount")
            walking += it.value();
    }
    std::printf("%s: %d calls in 10 s, %d of them asking for children\n", what, total, walking);
    for (auto it = calls.begin(); it != calls.end(); ++it)
        std::printf("    %-24s %d\n", qPrintable(it.key()), it.value());
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.path().toUtf8());
    QApplication app(argc, argv);
    const std::optional<QString> busAddress = bench::BusCallCounter::accessibilityBusAddress();
    if (!busAddress)
        return 1;
    QProcess fixture;
    const QString value
        = QStringLiteral("Teh first line\nthe second line has wrld in it\nand evry third one too").replace(u'\n', u' ');
    const std::optional<Mac_FocusedFieldSnapshot> snapshot
        = bench::startFixtureWithField(fixture, QStringLiteral(QUILLBOX_QT_FIXTURE), "multi", value);
    const std::optional<AtspiBus::Address> address
        = snapshot ? AtspiBus::addressOf(snapshot->element.object()) : std::nullopt;
    if (!address)
        return 1;
    QList<ResolvedGrammarSpan> spans;
    for (const QString &word : {QStringLiteral("Teh"), QStringLiteral("wrld"), QStringLiteral("evry")}) {
        spans.append({.range = {value.indexOf(word), word.size()},
                      .type = QStringLiteral("Spelling"),
                      .message = {},
                      .original = word,
                      .suggestion = word});
    }
    Mac_OverlayController controller(OverlayDesktop::standard(), bench::overlayStores());
    controller.show(spans, snapshot->element, value, false);
    if (controller.hitTargets().size() != spans.size()) {
        std::fprintf(stderr, "only %lld of %lld findings were placed\n", qlonglong(controller.hitTargets().size()),
                     qlonglong(spans.size()));
        return 1;
    }
    runFor(1500);
    report("idle, the field focused", callsDuring10s(*busAddress, address->service));
    fixture.write("unfocus multi\n");
    awaitLine(fixture, "ok");
    runFor(1500);
    report("idle, the field no longer focused", callsDuring10s(*busAddress, address->service));
    fixture.closeWriteChannel();
    fixture.waitForFinished(5000);

    // The engine follows the frontmost application: the GTK 4 window, once its field holds the text.
    QLoggingCategory::setFilterRules(QStringLiteral("QuillboxMac.Checker.debug=false"));
    QProcess gtk4;
    const std::optional<Mac_FocusedFieldSnapshot> unplaced
        = bench::startFixtureWithField(gtk4, QStringLiteral(QUILLBOX_GTK4_FIXTURE), "multi", value);
    const std::optional<AtspiBus::Address> gtk4Address
        = unplaced ? AtspiBus::addressOf(unplaced->element.object()) : std::nullopt;
    if (!gtk4Address)
        return 1;
    bench::FollowingChecker checker(GrammarSpansResponse{}, GrammarSpansResponse{});
    if (!checker.start(30000))
        return 1;
    runFor(1500);
    // The text comes again, as typing brings it.
    gtk4.write(("set multi " + value + " again\n").toUtf8());
    awaitLine(gtk4, "ok");
    runFor(1500);
    report("idle, a field that tells no place for its text", callsDuring10s(*busAddress, gtk4Address->service));
    std::printf("    sent to the gateway: %d; status glyph %s\n", checker.gateway.grammarCalls,
                checker.overlay.statusLine().frameIfVisible() ? "shown" : "hidden");
    gtk4.closeWriteChannel();
    gtk4.waitForFinished(5000);
    return 0;
}
