/*
 * Runs the text recognition engine on images drawn for the tests, so that the text, place and
 * angle of each line are known beforehand. Some tests cover the choice of language data, from
 * language codes to engine names and from a script to an ordered list of languages. Others check
 * the corners of the lines found, and what is returned and logged when data is missing. The engine
 * finds its data through an environment variable; a scoped helper points it at a folder with
 * chosen files, which affects the whole process while the helper lives.
 */
#include "Quillbox/platform/ocr/TextRecognizer.h"
#include "support/MessageRecorder.h"
#include "support/NeededLibraries.h"
#include "support/RenderedText.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace quillbox {
namespace {

using test::RenderedLine;

// Image y grows downwards, so a positive angle turns clockwise on the screen: from (0, 0) to (0,
// 10) gives 90, straight down.
qreal edgeDegrees(QPointF from, QPointF to)
{
    return std::atan2(to.y() - from.y(), to.x() - from.x()) * 180 / M_PI;
}

// A refusal fails the test here but still gives a list, so callers that index into it first assert
// its size.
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
    // The region is dropped in "de-DE" and "pt_BR" but picks the script for Chinese, where plain
    // "zh" means simplified. Neither the case of the letters nor the kind of separator matters.
    // Engine names are also the names of data files, so a code that looks like a path gives none.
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

// The engine and all it depends on are loaded by the first recognition, not with the program.
TEST(TextRecognizer, TheEngineIsNotLoadedWithTheProgram)
{
    const QStringList needed = test::neededLibraries();
    // With an empty list the loop would check nothing and the test would pass without proving
    // anything.
    EXPECT_FALSE(needed.isEmpty());
    for (const QString &library : needed) {
        EXPECT_FALSE(library.startsWith(QLatin1String("libtesseract")) || library.startsWith(QLatin1String("liblept")))
            << library.toStdString();
    }
}

TEST(TextRecognizer, ListsTheInstalledLanguages)
{
    const QStringList available = TextRecognizer::availableLanguages();
    // These languages have to be installed on the machine that runs the tests.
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
    // The text is placed by its baseline, so the top edge is expected near 90 - 27 = 63.
    EXPECT_NEAR(first.topLeft.y(), 90 - 27, 5);
    EXPECT_GT(first.topRight.x(), first.topLeft.x() + 300);
    // The equalities are exact because the corners of a straight line come from an upright box; a
    // baseline with even a slight measured tilt would break them.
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
        // At 8 degrees, 900 pixels of text would move about 125 pixels down or up. Starting at 100
        // for the falling line and at 300 for the rising one keeps both inside the height of 420.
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
        // The tilt alone spreads 600 pixels of text over more than 80 pixels of height, so the
        // height of an upright box around it would miss the upper bound.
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

TEST(TextRecognizer, TheLanguagesOfAScriptComeInTheUsersOrderWithEnglishLastForLatin)
{
    struct Case {
        const char *script;
        QStringList available;
        QStringList preferred;
        QStringList expected;
    };
    // Also lists "osd", which serves to detect scripts and must not turn up among the languages to
    // read with.
    const QStringList installed{"chi_sim", "deu", "eng", "fra", "jpn", "osd", "rus", "spa"};
    // Preferred languages of the script come first, then other installed ones, with English last
    // for Latin even if the user prefers it. For {"spa", "rus", "eng"}, "rus" is dropped as
    // Cyrillic and the result is spa, deu, fra, eng. With seven Latin languages installed the
    // result still has four: "pol" by preference, "deu" and "fra", then "eng". Greek has no
    // installed data here and Common belongs to no one language, so both give an empty list.
    const Case cases[] = {
        {"Latin", installed, {"eng"}, {"deu", "fra", "spa", "eng"}},
        {"Latin", installed, {"spa", "rus", "eng"}, {"spa", "deu", "fra", "eng"}},
        {"Latin", {"deu", "eng", "fra", "ita", "nld", "pol", "spa"}, {"pol", "eng"}, {"pol", "deu", "fra", "eng"}},
        {"Fraktur", installed, {}, {"deu", "fra", "spa", "eng"}},
        {"Latin", {"deu"}, {"deu"}, {"deu"}},
        {"Cyrillic", installed, {"eng"}, {"rus"}},
        {"Cyrillic", {"bul", "eng", "rus", "ukr"}, {"ukr", "eng"}, {"ukr", "bul", "rus"}},
        {"Han", installed, {"eng"}, {"chi_sim"}},
        {"Japanese", installed, {"eng"}, {"jpn"}},
        {"Hiragana", installed, {"eng"}, {"jpn"}},
        {"Katakana", installed, {"eng"}, {"jpn"}},
        {"Greek", installed, {"eng"}, {}},
        {"Arabic", {"ara", "eng", "fas"}, {"fas"}, {"fas", "ara"}},
        {"Common", installed, {"eng"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 from %2").arg(c.script, c.available.join(u' ')).toStdString());
        EXPECT_EQ(TextRecognizer::scriptLanguages(QString::fromUtf8(c.script), c.available, c.preferred), c.expected);
    }
}

// The engine's data folder holds only the named files of the installed data while it lives.
class DataFolder
{
public:
    explicit DataFolder(const QStringList &names)
        : m_previous(qgetenv("TESSDATA_PREFIX"))
    {
        EXPECT_TRUE(m_folder.isValid());
        const QDir installed(QStringLiteral("/usr/share/tesseract-ocr/5/tessdata"));
        for (const QString &name : names) {
            const QString file = name + QStringLiteral(".traineddata");
            // Links, so the large data files are not copied for each folder.
            EXPECT_TRUE(QFile::link(installed.filePath(file), QDir(m_folder.path()).filePath(file)))
                << file.toStdString();
        }
        // Set only after the links are in place, so the engine is never pointed at a half-filled
        // folder.
        qputenv("TESSDATA_PREFIX", QFile::encodeName(m_folder.path()));
    }
    ~DataFolder()
    {
        // An unset variable and an empty one both read as empty, so both end up unset. This body
        // runs before the members are destroyed, so the variable is restored before the folder it
        // names is deleted.
        if (m_previous.isEmpty())
            qunsetenv("TESSDATA_PREFIX");
        else
            qputenv("TESSDATA_PREFIX", m_previous);
    }
    // A second owner would restore the variable a second time, perhaps over a newer value.
    DataFolder(const DataFolder &) = delete;
    DataFolder &operator=(const DataFolder &) = delete;

private:
    QTemporaryDir m_folder;
    QByteArray m_previous;
};

TEST(TextRecognizer, ACaptureWhoseScriptIsUnsureOrHasNoDataIsReadWithTheFallbackLoggedOnce)
{
    const QImage russian = test::renderedText({760, 200},
                                              {{QStringLiteral("Откройте настройки программы"), {40, 75}},
                                               {QStringLiteral("Нажмите кнопку в правом углу"), {40, 150}}});
    struct Case {
        const char *name;
        QStringList data;
        QImage image;
        // Empty where the text is not compared: Cyrillic read with English data gives lines, but
        // their letters cannot be predicted.
        QStringList expected;
        QString logged;
    };
    const Case cases[] = {
        {"too little text to tell",
         {"eng", "osd", "rus"},
         test::renderedText({320, 120}, {{QStringLiteral("Save"), {40, 75}}}),
         {QStringLiteral("Save")},
         QStringLiteral("Text recognition is not sure of a capture's script; reading with eng")},
        {"a script with no data",
         {"eng", "osd"},
         russian,
         {},
         QStringLiteral("Text recognition has no installed data for Cyrillic text; reading with eng")},
        {"no detection data",
         {"eng", "rus"},
         russian,
         {},
         QStringLiteral("Text recognition cannot tell scripts apart without the osd data; reading with eng")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DataFolder folder(c.data);
        test::MessageRecorder recorder("platform.ocr");
        // The second run meets the same condition and must read the image again without repeating
        // the message.
        for (int run = 0; run < 2; ++run) {
            const std::optional<QList<RecognizedLine>> lines
                = TextRecognizer::recognizeInDetectedScript(c.image, {QStringLiteral("eng")});
            ASSERT_TRUE(lines.has_value());
            EXPECT_FALSE(lines->isEmpty());
            if (!c.expected.isEmpty()) {
                QStringList texts;
                for (const RecognizedLine &line : *lines)
                    texts.append(line.text);
                EXPECT_EQ(texts, c.expected);
            }
        }
        EXPECT_EQ(recorder.texts(), QStringList{c.logged});
    }
}

TEST(TextRecognizer, AnImageWithoutTextGivesNoLines)
{
    EXPECT_EQ(recognized(test::renderedText({640, 360}, {}), {QStringLiteral("eng")}), QList<RecognizedLine>());
    // A null image counts as one without text, not as a refusal: the helper also expects a value.
    EXPECT_EQ(recognized(QImage(), {QStringLiteral("eng")}), QList<RecognizedLine>());
}

TEST(TextRecognizer, RefusesALanguageTheEngineDoesNotList)
{
    const QImage image = test::renderedText({900, 160}, {{QStringLiteral("The quick brown fox"), {60, 90}}});
    // Each name is passed beside the valid "eng", and one unknown name refuses the whole call. The
    // engine itself reads "eng+deu" as two languages, and the path would lead back to a real data
    // file, so names are matched whole against the installed list.
    for (const char *name : {"klingon", "../tessdata/eng", "eng+deu", ""}) {
        SCOPED_TRACE(name);
        test::MessageRecorder recorder("platform.ocr");
        EXPECT_EQ(TextRecognizer::recognize(image, {QStringLiteral("eng"), QString::fromUtf8(name)}), std::nullopt);
        EXPECT_EQ(
            recorder.texts(),
            QStringList{QStringLiteral("Text recognition refused an unknown language: ") + QString::fromUtf8(name)});
    }
    // No language at all is a refusal too, which differs from an empty list of lines.
    EXPECT_EQ(TextRecognizer::recognize(image, {}), std::nullopt);
}

TEST(TextRecognizer, AnEngineThatCannotStartIsLoggedOnceAndGivesNothing)
{
    // Stands outside the block, so that it covers both failed attempts.
    test::MessageRecorder recorder("platform.ocr");
    const QImage image = test::renderedText({900, 160}, {{QStringLiteral("The quick brown fox"), {60, 90}}});
    {
        const DataFolder empty({});
        EXPECT_EQ(TextRecognizer::recognize(image, {QStringLiteral("eng")}), std::nullopt);
        EXPECT_EQ(TextRecognizer::recognize(image, {QStringLiteral("eng")}), std::nullopt);
        // The list follows the folder in force at the time of the call, so an empty folder leaves
        // no languages.
        EXPECT_TRUE(TextRecognizer::availableLanguages().isEmpty());
    }
    // Two attempts, one message. The assertion also guards the access to the first entry below.
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_TRUE(recorder.texts().constFirst().startsWith(QStringLiteral("The text recognition engine cannot start")));
}

} // namespace
} // namespace quillbox
