// Run inside scripts/headless-desktop: times one snapshot of a 2,000-word field (WORDS=n for another
// size) of the Qt fixture window over AT-SPI, beside a single read of the same text (the least any
// snapshot can cost).

#include "FixtureProcess.h"

#include "Quillbox/platform/accessibility/Mac_FocusedFieldSnapshot.h"
#include "Quillbox/platform/workspace/ApplicationIdResolver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quillbox;
using bench::median;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QString text;
    // Unset, zero, negative or unreadable WORDS falls back to 2000.
    const int words = qEnvironmentVariableIntValue("WORDS") > 0 ? qEnvironmentVariableIntValue("WORDS") : 2000;
    // Every twelfth word ends a sentence: 2000 words give 166 of "sentence. " and 1834 of "word ",
    // 10830 units, or 10829 once the last space is trimmed.
    for (int word = 0; word < words; ++word)
        text += (word % 12 == 11) ? QStringLiteral("sentence. ") : QStringLiteral("word ");
    QProcess fixture;
    // The helper sends the text as one line and waits for a field value equal to it, so the text
    // must hold no line break.
    const std::optional<Mac_FocusedFieldSnapshot> snapshot
        = bench::startFixtureWithField(fixture, QStringLiteral(QUILLBOX_QT_FIXTURE), "multi", text.trimmed());
    if (!snapshot)
        return 1;

    // For an even count median() takes the upper of the two middle values, here index 25 of the 50
    // sorted times.
    constexpr int kRounds = 50;
    std::vector<double> snapshots;
    std::vector<double> reads;
    std::vector<double> owners;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        Mac_FocusedFieldSnapshot::capture();
        snapshots.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        snapshot->element.text();
        reads.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        ApplicationIdResolver::shared().applicationId({*snapshot->pid, {}});
        owners.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("%d-word field (%lld UTF-16 units), median of %d rounds:\n", words, qlonglong(snapshot->value.size()),
                kRounds);
    std::printf("  snapshot (focus, owner, role, states, labels, text, selection): %.2f ms\n", median(snapshots));
    // Comes from a separate call after each capture, not from inside it, so it is an estimate of
    // that share.
    std::printf("  of which naming the owning application: %.2f ms\n", median(owners));
    std::printf("  one bare text read: %.2f ms\n", median(reads));
    // Ends the fixture's standard input and gives it 5 s to exit; if it still runs, QProcess kills
    // it on destruction.
    fixture.closeWriteChannel();
    fixture.waitForFinished(5000);
    return 0;
}
