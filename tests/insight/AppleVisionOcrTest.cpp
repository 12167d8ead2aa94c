/*
 * Recognises text in images drawn by the test itself, once through an awaited request while a
 * timer runs, and twice through the direct call to compare the results of repeated runs.
 */
#include "Quillbox/insight/AppleVisionOcr.h"
#include "support/AwaitTask.h"
#include "support/RenderedText.h"

#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

TEST(AppleVisionOcrWorker, TheGuiThreadKeepsRunningWhileAnImageIsRecognised)
{
    QList<test::RenderedLine> lines;
    // Baselines run from 70 to 840 in steps of 70, so the twelve lines fit the height of 900.
    for (int row = 0; row < 12; ++row)
        lines.append({QStringLiteral("Line %1 of the quick brown fox").arg(row + 1), {60, 70.0 + row * 70}});
    const QImage image = test::renderedText({1400, 900}, lines);

    int ticks = 0;
    QTimer timer;
    timer.setInterval(5);
    // The timer fires only while this thread's event loop runs, so the ticks measure how free the
    // thread was during the wait.
    QObject::connect(&timer, &QTimer::timeout, [&ticks]() { ++ticks; });
    timer.start();
    const test::TaskOutcome<QList<RecognizedText>> outcome
        = test::awaitTask(AppleVisionOcr::shared().createRequest(image));
    timer.stop();

    ASSERT_TRUE(outcome.value);
    EXPECT_EQ(outcome.value->size(), 12);
    // Run on the GUI thread, the recognition would have let no tick through.
    EXPECT_GE(ticks, 2);
}

TEST(AppleVisionOcrWorker, EveryRecognitionGivesNewIdsAndNoTranslations)
{
    const QImage image = test::renderedText(
        {900, 260}, {{QStringLiteral("Open the settings"), {60, 90}}, {QStringLiteral("Close the window"), {60, 180}}});
    QSet<QUuid> ids;
    for (int run = 0; run < 2; ++run) {
        const QList<RecognizedText> boxes = AppleVisionOcr::shared().recognizeText(image, {QStringLiteral("en")});
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_EQ(boxes[0].original, QStringLiteral("Open the settings"));
        for (const RecognizedText &box : boxes) {
            EXPECT_EQ(box.translated, std::nullopt);
            ids.insert(box.id);
        }
    }
    // Two runs with two boxes each: a repeated id would make the set smaller.
    EXPECT_EQ(ids.size(), 4);
}

} // namespace
} // namespace quillbox
