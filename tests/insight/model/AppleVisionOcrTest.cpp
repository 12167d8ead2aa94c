/*
 * Draws text into images, has the shared recogniser read them and compares what comes back with
 * what was drawn. The script cases go through an edit-distance rate, so a long line may contain a
 * small slip, while the other tests check the count of boxes, their ids and their missing
 * translations. Recognition is reached both by a direct call that returns the boxes and by a task
 * awaited while the event loop runs.
 */
#include "Quillbox/insight/model/AppleVisionOcr.h"
#include "support/AwaitTask.h"
#include "support/RenderedText.h"

#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

namespace quillbox {
namespace {

// The edits (insertions, deletions, substitutions of one character) that turn the read text into
// the drawn one, per character of the drawn one.
double characterErrorRate(const QString &read, const QString &drawn)
{
    // UCS-4 gives one element per code point, so a character outside the basic plane counts as one
    // edit and not as two surrogates.
    const QList<uint> a = read.toUcs4(), b = drawn.toUcs4();
    std::vector<qsizetype> row(b.size() + 1);
    // Before any read character is taken, row[j] is j: an empty reading needs j insertions to
    // become the first j drawn characters.
    std::iota(row.begin(), row.end(), 0);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // One row serves for the whole table, so the value up and to the left is saved here before
        // row[0] and later row[j] are overwritten.
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype above = row[j];
            // Reading "cat" for "cart" ends with 1 edit in the last cell, a rate of 1 / 4 = 0.25.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return double(row[b.size()]) / double(std::max<qsizetype>(b.size(), 1));
}

TEST(AppleVisionOcrWorker, EachScriptIsReadWithItsOwnDataForAnEnglishUserWithNoRecentLanguages)
{
    struct Case {
        const char *name;
        QStringList lines;
    };
    const Case cases[] = {
        {"Japanese", {"設定を開いてください", "画面の右上にあるボタンを押します"}},
        {"simplified Chinese", {"请打开设置页面", "点击右上角的按钮保存文件"}},
        {"Russian", {"Откройте настройки программы", "Нажмите кнопку в правом углу"}},
        {"German", {"Über die Brücke gehen wir später", "Die Größe der Tür ist schön"}},
        {"English", {"Open the settings of the program", "Press the button in the corner"}},
        {"Russian with a line of English",
         {"Откройте настройки программы", "Open the program settings", "Нажмите кнопку в правом углу"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<test::RenderedLine> drawn;
        for (const QString &line : c.lines)
            drawn.append({line, {40, 70.0 + drawn.size() * 70}});
        const QImage image = test::renderedText({760, int(40 + c.lines.size() * 70)}, drawn);
        // The language list names English alone for each case, so the other scripts have to be
        // found from the image itself.
        const QList<RecognizedText> boxes = AppleVisionOcr::shared().recognizeText(image, {QStringLiteral("en")});
        QStringList read;
        for (const RecognizedText &box : boxes)
            read.append(box.original);
        // The loop below indexes both lists by line, so a differing count has to end the test
        // here.
        ASSERT_EQ(read.size(), c.lines.size()) << read.join(u'|').toStdString();
        for (qsizetype line = 0; line < c.lines.size(); ++line) {
            const double rate = characterErrorRate(read[line], c.lines[line]);
            std::printf("%s, line %lld: character error rate %.1f %% (%s)\n", c.name, qlonglong(line + 1), rate * 100,
                        qPrintable(read[line]));
            // A line of 28 characters may have one wrong (3.6 %) but not two (7.1 %), while the
            // Chinese and Japanese lines are so short that a single error fails them.
            EXPECT_LT(rate, 0.05) << read[line].toStdString() << " for " << c.lines[line].toStdString();
        }
    }
}

TEST(AppleVisionOcrWorker, TheGuiThreadKeepsRunningWhileAnImageIsRecognised)
{
    QList<test::RenderedLine> lines;
    for (int row = 0; row < 12; ++row)
        lines.append({QStringLiteral("Line %1 of the quick brown fox").arg(row + 1), {60, 70.0 + row * 70}});
    const QImage image = test::renderedText({1400, 900}, lines);

    int ticks = 0;
    QTimer timer;
    timer.setInterval(5);
    // The timer can fire only while this thread's event loop runs, so the ticks measure whether
    // the thread stayed free during the recognition.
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
    // The set drops duplicates, so 2 runs of 2 boxes leave 4 ids only if none is repeated within a
    // run or between runs.
    EXPECT_EQ(ids.size(), 4);
}

} // namespace
} // namespace quillbox
