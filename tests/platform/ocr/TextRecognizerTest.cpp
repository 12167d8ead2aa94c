#include "Quillbox/platform/ocr/TextRecognizer.h"
#include "support/MessageRecorder.h"
#include "support/RenderedText.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace quillbox {
namespace {

using test::RenderedLine;

qreal edgeDegrees(QPointF from, QPointF to)
{
    return std::atan2(to.y() - from.y(), to.x() - from.x()) * 180 / M_PI;
}

QList<RecognizedLine> recognized(const QImage &image, const QStringList &languages)
{
    const std::optional<QList<RecognizedLine>> lines = TextRecognizer::recognize(image, languages);
    EXPECT_TRUE(lines.has_value());
    return lines.value_or(QList<RecognizedLine>());
}

TEST(TextRecognizer, CodesMapToTheEngineNamesOfTheirData)
{
    struct Case {
        const char *code;
        std::optional<QString> name;
    };
    const Case cases[] = {
        {"en", QStringLiteral("eng")},
        {"de-DE", QStringLiteral("deu")},
        {"pt_BR", QStringLiteral("por")},
        {"zh-Hans", QStringLiteral("chi_sim")},
        {"zh-TW", QStringLiteral("chi_tra")},
        {"zh", QStringLiteral("chi_sim")},
        {"ja", QStringLiteral("jpn")},
        {"RU", QStringLiteral("rus")},
        {"xx", std::nullopt},
        {"", std::nullopt},
        {"../eng", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(TextRecognizer::engineLanguage(QString::fromUtf8(c.code)), c.name);
    }
}

TEST(TextRecognizer, ListsTheInstalledLanguages)
{
    const QStringList available = TextRecognizer::availableLanguages();
    for (const char *name : {"eng", "deu", "fra", "spa", "rus", "chi_sim", "jpn"})
        EXPECT_TRUE(available.contains(QString::fromLatin1(name))) << name;
}

TEST(TextRecognizer, AStraightLineKeepsItsBoxWithTheCornersInReadingOrder)
{
    const QImage image = test::renderedText(
        {900, 260},
        {{QStringLiteral("The quick brown fox jumps"), {60, 90}}, {QStringLiteral("over the lazy dog"), {60, 180}}});
    const QList<RecognizedLine> lines = recognized(image, {QStringLiteral("eng")});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].text, QStringLiteral("The quick brown fox jumps"));
    EXPECT_EQ(lines[1].text, QStringLiteral("over the lazy dog"));
    const RecognizedLine &first = lines[0];
    // The cap height of 36-pixel DejaVu Sans is about 26 pixels above the baseline at y 90.
    EXPECT_NEAR(first.topLeft.x(), 60, 4);
    EXPECT_NEAR(first.topLeft.y(), 90 - 27, 5);
    EXPECT_GT(first.topRight.x(), first.topLeft.x() + 300);
    EXPECT_EQ(first.topRight.y(), first.topLeft.y());
    EXPECT_GT(first.bottomLeft.y(), first.topLeft.y());
    EXPECT_EQ(first.bottomLeft.x(), first.topLeft.x());
    EXPECT_EQ(first.bottomRight, QPointF(first.topRight.x(), first.bottomLeft.y()));
    EXPECT_LT(first.bottomLeft.y(), lines[1].topLeft.y());
}

TEST(TextRecognizer, ARotatedLineTakesItsCornersFromTheBaseline)
{
    struct Case {
        qreal degrees;
    };
    for (const Case c : {Case{8}, Case{-8}}) {
        SCOPED_TRACE(c.degrees);
        const QImage image = test::renderedText(
            {1000, 420},
            {{QStringLiteral("The quick brown fox jumps"), {80, c.degrees > 0 ? 100.0 : 300.0}, c.degrees}}, 44);
        const QList<RecognizedLine> lines = recognized(image, {QStringLiteral("eng")});
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0].text.toLower(), QStringLiteral("the quick brown fox jumps"));
        const RecognizedLine &line = lines[0];
        EXPECT_NEAR(edgeDegrees(line.topLeft, line.topRight), c.degrees, 1.5);
        EXPECT_NEAR(edgeDegrees(line.bottomLeft, line.bottomRight), c.degrees, 1.5);
        // The left edge stands at right angles to the line, pointing down.
        EXPECT_NEAR(edgeDegrees(line.topLeft, line.bottomLeft), c.degrees + 90, 1.5);
        // About the height of the straight line, not of the tilted box around it.
        const qreal thickness
            = std::hypot(line.bottomLeft.x() - line.topLeft.x(), line.bottomLeft.y() - line.topLeft.y());
        EXPECT_GT(thickness, 20);
        EXPECT_LT(thickness, 55);
        // The cap height of 44-pixel DejaVu Sans, about 32 pixels, stands at right angles to the baseline.
        EXPECT_NEAR(line.topLeft.x(), 80 + 32 * std::sin(c.degrees * M_PI / 180), 6);
    }
}

TEST(TextRecognizer, ReadsTwoLanguagesInOneImage)
{
    const QImage image = test::renderedText({900, 260},
                                            {{QStringLiteral("Good morning to everyone"), {60, 90}},
                                             {QStringLiteral("Доброе утро всем друзьям"), {60, 180}}});
    const QList<RecognizedLine> lines = recognized(image, {QStringLiteral("rus"), QStringLiteral("eng")});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].text, QStringLiteral("Good morning to everyone"));
    EXPECT_EQ(lines[1].text, QStringLiteral("Доброе утро всем друзьям"));
}

TEST(TextRecognizer, AnImageWithoutTextGivesNoLines)
{
    EXPECT_EQ(recognized(test::renderedText({640, 360}, {}), {QStringLiteral("eng")}), QList<RecognizedLine>());
    EXPECT_EQ(recognized(QImage(), {QStringLiteral("eng")}), QList<RecognizedLine>());
}

TEST(TextRecognizer, RefusesALanguageTheEngineDoesNotList)
{
    const QImage image = test::renderedText({900, 160}, {{QStringLiteral("The quick brown fox"), {60, 90}}});
    for (const char *name : {"klingon", "../tessdata/eng", "eng+deu", ""}) {
        SCOPED_TRACE(name);
        test::MessageRecorder recorder("platform.ocr");
        EXPECT_EQ(TextRecognizer::recognize(image, {QStringLiteral("eng"), QString::fromUtf8(name)}), std::nullopt);
        EXPECT_EQ(
            recorder.texts(),
            QStringList{QStringLiteral("Text recognition refused an unknown language: ") + QString::fromUtf8(name)});
    }
    EXPECT_EQ(TextRecognizer::recognize(image, {}), std::nullopt);
}

TEST(TextRecognizer, AnEngineThatCannotStartIsLoggedOnceAndGivesNothing)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const QByteArray previous = qgetenv("TESSDATA_PREFIX");
    qputenv("TESSDATA_PREFIX", QFile::encodeName(empty.path()));
    test::MessageRecorder recorder("platform.ocr");
    const QImage image = test::renderedText({900, 160}, {{QStringLiteral("The quick brown fox"), {60, 90}}});
    EXPECT_EQ(TextRecognizer::recognize(image, {QStringLiteral("eng")}), std::nullopt);
    EXPECT_EQ(TextRecognizer::recognize(image, {QStringLiteral("eng")}), std::nullopt);
    EXPECT_TRUE(TextRecognizer::availableLanguages().isEmpty());
    if (previous.isEmpty())
        qunsetenv("TESSDATA_PREFIX");
    else
        qputenv("TESSDATA_PREFIX", previous);
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_TRUE(recorder.texts().constFirst().startsWith(QStringLiteral("The text recognition engine cannot start")));
}

} // namespace
} // namespace quillbox
