// Run inside scripts/headless-desktop: what it costs the overlay to follow a field that moved, over AT-SPI
// on the Qt fixture's single-line field with five findings. A move withdraws the squiggles at once and lays
// them out again repositionDelay after the last move; this times both halves and the whole road.

#include "FixtureProcess.h"

#include "Quillbox/checker/model/Mac_CheckerIgnoreWordsStore.h"
#include "Quillbox/checker/model/Mac_CheckerSessionDismissStore.h"
#include "Quillbox/checker/ui/Mac_OverlayController.h"
#include "Quillbox/checker/ui/Mac_SquiggleLayerView.h"
#include "Quillbox/platform/accessibility/Mac_FocusedFieldSnapshot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace quillbox;
using bench::median;

int main(int argc, char **argv)
{
    // The word library's store is made for the controller; it keeps nothing of the user's.
    QTemporaryDir home;
    // The variables must be set before QApplication and the shared stores exist, because paths
    // worked out earlier would still point into the real home.
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.path().toUtf8());
    QApplication app(argc, argv);
    const QString text = QStringLiteral("Teh cat sat on teh mat while wrld news sayd that evry dog barkd");
    QProcess fixture;
    // The snapshot's element is what the controller later asks for positions, so without one there
    // is nothing to measure and the run ends with 1.
    const std::optional<Mac_FocusedFieldSnapshot> snapshot
        = bench::startFixtureWithField(fixture, QStringLiteral(QUILLBOX_QT_FIXTURE), "single", text);
    if (!snapshot)
        return 1;
    QList<ResolvedGrammarSpan> spans;
    // indexOf is case-sensitive, which is what keeps the first two findings apart: "Teh" is found
    // at 0 and "teh" at 15. Each listed word must occur in the text, since a missing one would
    // give a range starting at -1.
    for (const QString &word : {QStringLiteral("Teh"), QStringLiteral("teh"), QStringLiteral("wrld"),
                                QStringLiteral("sayd"), QStringLiteral("evry")}) {
        spans.append({.range = {text.indexOf(word), word.size()},
                      .type = QStringLiteral("Spelling"),
                      .message = {},
                      .original = word,
                      .suggestion = word});
    }

    Mac_OverlayController controller(OverlayDesktop::standard(),
                                     {Mac_CheckerIgnoreWordsStore::shared(), Mac_CheckerSessionDismissStore::shared()});
    constexpr int kRounds = 30;
    // One entry per round and in milliseconds; medians are printed so that a few slow rounds do
    // not shift the figures.
    std::vector<double> layouts;
    std::vector<double> withdrawals;
    std::vector<double> roads;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        // From the second round on, the squiggles of the round before are still up when this is
        // called, so those layouts replace existing ones.
        controller.show(spans, snapshot->element, text, false);
        layouts.push_back(clock.nsecsElapsed() / 1e6);
        // With fewer findings placed, the layout time would cover less work than the printed text
        // claims, so the run stops instead of reporting it.
        if (controller.hitTargets().size() != spans.size()) {
            std::fprintf(stderr, "only %lld of %lld findings were placed\n", qlonglong(controller.hitTargets().size()),
                         qlonglong(spans.size()));
            return 1;
        }
        // Restarted after the check above so that the check is not timed. It is not restarted
        // again in this round, so the road time contains the withdrawal time as well.
        clock.restart();
        controller.reposition();
        withdrawals.push_back(clock.nsecsElapsed() / 1e6);
        // The new layout comes from the event loop, so events have to be processed here. Both
        // conditions must clear: the suspension over, and underlines present again.
        while (controller.isSuspended() || controller.squiggleView().underlines().isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        roads.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("5 findings on a single-line Qt field, median of %d rounds:\n", kRounds);
    std::printf("  layout (screens, 5 range extents, window, underlines): %.2f ms\n", median(layouts));
    std::printf("  a move's notification to squiggles withdrawn: %.3f ms\n", median(withdrawals));
    // The fixed wait is part of this median; the work alone is the median less the wait.
    std::printf("  a single move to squiggles drawn again (%lld ms wait, text read, anchor, layout): %.1f ms\n",
                qlonglong(Mac_OverlayController::repositionDelay.count()), median(roads));
    // Closing the channel ends the fixture's standard input; it then gets up to 5 s to exit.
    fixture.closeWriteChannel();
    fixture.waitForFinished(5000);
    return 0;
}
