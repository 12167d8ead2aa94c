/*
 * Exercises the arithmetic and matching behind image translation without opening a window or
 * calling a gateway. Tables of cases cover the zoom steps and limits, the geometry of a tilted
 * box, the pairing of an answer with the recognised boxes and the choice of recognition languages.
 * The box helper supplies recognised text to both the geometry and the matching tests.
 */
#include "Quillbox/insight/model/AppleVisionOcr.h"
#include "Quillbox/insight/model/ImageZoom.h"
#include "Quillbox/insight/model/RecognizedText.h"
#include "Quillbox/insight/ui/RectanglePath.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <functional>

namespace quillbox {
namespace {

TEST(ImageZoom, StepsStayWithinTheBounds)
{
    struct Case {
        const char *name;
        double from;
        std::function<double(double)> step;
        double expected;
    };
    const auto reset = [](double) { return 1.0; };
    // A step adds or takes 0.1 and the result is held between 0.1 and 6.0: 5.95 would become 6.05
    // and 0.15 would become 0.05, so both end on the limit instead.
    const Case cases[] = {
        {"in from 1", 1.0, ImageZoom::zoomedIn, 1.1},
        {"in from 5.95 reaches the top", 5.95, ImageZoom::zoomedIn, 6.0},
        {"in at the top stays", 6.0, ImageZoom::zoomedIn, 6.0},
        {"out from 1", 1.0, ImageZoom::zoomedOut, 0.9},
        {"out from 0.15 stops at the bottom", 0.15, ImageZoom::zoomedOut, 0.1},
        {"out at the bottom stays", 0.1, ImageZoom::zoomedOut, 0.1},
        {"a gesture past the top", 9.0, ImageZoom::bounded, 6.0},
        {"a gesture past the bottom", 0.01, ImageZoom::bounded, 0.1},
        {"a gesture inside", 2.5, ImageZoom::bounded, 2.5},
        {"reset from the top", 6.0, reset, 1.0},
        {"reset from the bottom", 0.1, reset, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Tenths have no exact binary form, so the results are compared with a tiny tolerance.
        EXPECT_NEAR(c.step(c.from), c.expected, 1e-9);
    }
}

// Corners go round from the top left by way of the top right. The translation starts unset, so a
// test can see whether one was written.
RecognizedText box(QString original, QPointF topLeft, QPointF topRight, QPointF bottomRight, QPointF bottomLeft)
{
    return {QUuid::createUuid(), std::move(original), std::nullopt, topLeft, topRight, bottomRight, bottomLeft};
}

TEST(RectanglePath, TheTextFollowsTheTopEdge)
{
    struct Case {
        const char *name;
        QPointF topRight;
        double angle;
    };
    // Angles run clockwise from 0 up to 360, so a rise of 30 degrees reads 330 and not -30. The
    // point (86.6, 50) lies about 100 from the origin, which gives each case the same frame width.
    const Case cases[] = {
        {"level", {100, 0}, 0},
        // Rising to the right by 30 degrees, y pointing down.
        {"rising", {86.6, -50}, 330},
        {"falling", {86.6, 50}, 30},
        {"upside down", {-100, 0}, 180},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RectanglePath shape
            = RectanglePath::of(box("a", {0, 0}, c.topRight, c.topRight + QPointF(0, 20), {0, 20}));
        EXPECT_NEAR(shape.textAngle(), c.angle, 0.01);
        EXPECT_NEAR(shape.textFrameSize().width(), 100, 0.01);
        // The height is the length of the box's side, 20 here even when the top edge is tilted;
        // measured at right angles to a 30 degree edge it would be about 17.3.
        EXPECT_NEAR(shape.textFrameSize().height(), 20, 0.01);
    }
}

TEST(RectanglePath, TheOutlineRunsRoundTheCornersAndBackWithoutClosing)
{
    const RectanglePath shape{{10, 10}, {110, 12}, {108, 40}, {8, 38}};
    const QPainterPath path = shape.path();
    ASSERT_EQ(path.elementCount(), 5);
    // One move and four lines make five elements, the last returning to the first corner.
    const QPointF expected[] = {{10, 10}, {110, 12}, {108, 40}, {8, 38}, {10, 10}};
    for (int index = 0; index < 5; ++index)
        EXPECT_EQ(QPointF(path.elementAt(index)), expected[index]) << index;
    // The diagonals cross here: (10 + 108) / 2 = 59 and (10 + 40) / 2 = 25.
    EXPECT_EQ(shape.centre(), QPointF(59, 25));
}

TEST(ImageTranslations, EachBoxTakesTheFirstMatchingItemOrKeepsItsOwnText)
{
    struct Case {
        const char *name;
        QStringList originals;
        QList<AITranslationText> answer;
        QStringList expected;
    };
    const QString composed = QStringLiteral("caf\u00e9"), decomposed = QStringLiteral("cafe\u0301");
    // Matching ignores the order of the answer but respects case and blanks. The first item with
    // the same original decides even when it has no translation: "Save" stays "Save" although a
    // later item offers "Sichern".
    const Case cases[] = {
        {"in any answer order", {"one", "two"}, {{"two", "zwei"}, {"one", "eins"}}, {"eins", "zwei"}},
        {"equal texts share the first match", {"Hi", "Hi"}, {{"Hi", "Hallo"}, {"Hi", "Servus"}}, {"Hallo", "Hallo"}},
        {"a trailing blank matches nothing", {"Exit"}, {{"Exit ", "Ausgang"}}, {"Exit"}},
        {"case counts", {"exit"}, {{"Exit", "Ausgang"}}, {"exit"}},
        {"a first match without translation", {"Save"}, {{"Save", std::nullopt}, {"Save", "Sichern"}}, {"Save"}},
        {"an empty answer", {"a", "b"}, {}, {"a", "b"}},
        {"canonically equal texts match", {composed}, {{decomposed, "Kaffee"}}, {"Kaffee"}},
        {"items matching no box are ignored", {"a"}, {{"zzz", "Z"}, {"a", "A"}}, {"A"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<RecognizedText> boxes;
        for (const QString &original : c.originals)
            boxes.append(box(original, {0, 0}, {10, 0}, {10, 5}, {0, 5}));
        applyImageTranslations(boxes, c.answer);
        QStringList translated;
        // No case expects this marker, so a box left without a translated text fails the
        // comparison.
        for (const RecognizedText &each : boxes)
            translated.append(each.translated.value_or(QStringLiteral("<none>")));
        EXPECT_EQ(translated, c.expected);
        EXPECT_EQ(boxes.constFirst().original, c.originals.constFirst());
    }
}

TEST(AppleVisionOcr, RecognisesInTheUsersInstalledLanguagesPlusEnglish)
{
    struct Case {
        const char *name;
        QStringList codes;
        QStringList available;
        QStringList expected;
    };
    const QStringList installed{"chi_sim", "deu", "eng", "fra", "jpn", "osd", "rus", "spa"};
    // Dropped codes don't use up the three places: "de-AT" repeats "de" and "xx" is unknown, yet
    // the fourth code, "zh-Hans", still yields "chi_sim". English is added last, and only when its
    // data is installed.
    const Case cases[] = {
        {"locale and recent, in order", {"de_DE", "ru", "fr"}, installed, {"deu", "rus", "fra", "eng"}},
        {"at most three besides English", {"de", "ru", "fr", "es", "ja"}, installed, {"deu", "rus", "fra", "eng"}},
        {"English only once, last", {"en_US", "en", "de"}, installed, {"deu", "eng"}},
        {"repeats and unknown codes dropped", {"de", "de-AT", "xx", "zh-Hans"}, installed, {"deu", "chi_sim", "eng"}},
        {"not installed is skipped", {"pl", "ko", "ja"}, installed, {"jpn", "eng"}},
        {"nothing installed", {"de"}, {}, {}},
        {"no English data", {"de"}, {"deu"}, {"deu"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppleVisionOcr::recognitionLanguages(c.codes, c.available), c.expected);
    }
}

} // namespace
} // namespace quillbox
