/*
 * Drives the image translation window from a captured picture to the painted result. Setting a
 * picture starts a run that recognises its lines, sends their texts to a loopback gateway in one
 * request and paints the translations over them. The tests set up the reply first, then set a
 * picture, wait for the run and compare boxes, status, pixels and what a screen reader hears.
 * Replies held back until released, together with recorded log messages, show that a superseded
 * run, or one whose window is closed or gone, changes nothing.
 */
#include "Quillbox/chrome/Mac_WindowTitleBar.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/BXProgressView.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/insight/ui/ImageTranslateCanvas.h"
#include "Quillbox/insight/ui/Mac_ImageTranslateView.h"
#include "Quillbox/shell/AppState.h"
#include "support/DrawnText.h"
#include "support/MessageRecorder.h"
#include "support/RenderedText.h"
#include "support/SpinUntil.h"
#include "tests/core/GatewayTesting.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPolygonF>
#include <QScrollArea>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace quillbox {
namespace {

using namespace std::chrono_literals;
using test::LoopbackGateway;

// Bounds the waits that include text recognition; those that merely follow the release of a held
// reply use 30 seconds.
constexpr auto recognitionTimeout = 90s;
const QByteArray imagePath = "/v1/translate-from-image";

// A region of a window holding two lines of text.
QImage windowRegion(const QString &first, const QString &second)
{
    // The background is close to white but not equal to it. The pixel counts below depend on that
    // difference to tell a painted box, which is pure white, from the bare window.
    return test::renderedText({720, 230}, {{first, {40, 85}}, {second, {40, 170}}}, 36, QColor(246, 247, 250));
}

// Builds the gateway's reply body. An empty list gives {"translations":[]}, which is a valid
// answer that translates nothing, not a failure.
QByteArray answer(const QList<std::pair<QString, QString>> &pairs)
{
    QJsonArray translations;
    for (const auto &[original, translated] : pairs)
        translations.append(
            QJsonObject{{QStringLiteral("original"), original}, {QStringLiteral("translated"), translated}});
    return QJsonDocument(QJsonObject{{QStringLiteral("translations"), translations}}).toJson(QJsonDocument::Compact);
}

// Reads the texts in the order they were sent. A body that isn't JSON or has no "texts" gives an
// empty list, so a wrong request fails the caller's comparison and doesn't crash.
QStringList sentTexts(const LoopbackGateway::RecordedRequest &request)
{
    QStringList texts;
    for (const QJsonValue &text :
         QJsonDocument::fromJson(request.body).object().value(QStringLiteral("texts")).toArray())
        texts.append(text.toString());
    return texts;
}

// The marker keeps a box without a translation apart from one whose translation is an empty
// string.
QStringList translations(const Mac_ImageTranslateView &view)
{
    QStringList texts;
    for (const RecognizedText &box : view.rectangles())
        texts.append(box.translated.value_or(QStringLiteral("<none>")));
    return texts;
}

QStringList originals(const Mac_ImageTranslateView &view)
{
    QStringList texts;
    for (const RecognizedText &box : view.rectangles())
        texts.append(box.original);
    return texts;
}

// Writes the window in both schemes. Each shows the title and the toolbar's texts whole, and the dark
// title bar and surface are drawn in their own colours.
void saveScreenshots(Mac_ImageTranslateView &view, const QString &name)
{
    // The macro has to be a string literal, because it is joined with the folder name at compile
    // time.
    const QString folder = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/image");
    // A fatal check leaves this helper and not the calling test. Both such checks stand before a
    // colour scheme is forced, so leaving early changes no appearance.
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto *titleBar = view.findChild<Mac_WindowTitleBar *>();
    ASSERT_TRUE(titleBar);
    // Hands the title bar's text to the drawing check; other widgets give an empty string.
    const auto title = [](const QWidget &widget) {
        const auto *bar = qobject_cast<const Mac_WindowTitleBar *>(&widget);
        return bar ? bar->title() : QString();
    };
    QImage light;
    // Light has to come first, since the dark picture is compared with the light one kept from the
    // first pass.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        Appearance::setForcedColorScheme(scheme);
        const QImage shot = view.grab().toImage();
        EXPECT_TRUE(
            shot.save(folder + QLatin1Char('/') + name
                      + (scheme == ColorScheme::dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
        EXPECT_TRUE(test::textsDrawnWhole(view, shot, {}, QStringLiteral("Image Translation"), title));
        if (scheme == ColorScheme::light) {
            light = shot;
            continue;
        }
        // The grabbed picture is in device pixels while widget positions are in logical ones, so
        // both the bar's position and its size are scaled. At a ratio of 2, a bar 40 high covers
        // 80 rows.
        const qreal ratio = shot.devicePixelRatio();
        const QRect bar(titleBar->mapTo(&view, QPoint(0, 0)) * ratio, titleBar->size() * ratio);
        EXPECT_GT(test::differingShare(light, shot, bar), 0.5) << "the title bar looks alike in both schemes";
    }
    // The forced scheme is shared state outside the view, so it is cleared here to keep it from
    // reaching later tests.
    Appearance::setForcedColorScheme(std::nullopt);
}

// Gives each test a shown window with German as the target language, and helpers that judge it by
// its painted pixels. The picture helpers work at a scale of 1.0, where canvas pixels and box
// coordinates agree.
class ImageTranslateViewTest : public test::GatewayTest
{
protected:
    ImageTranslateViewTest()
    {
        appState.setToLanguageForImageText(QStringLiteral("de"));
        view = std::make_unique<Mac_ImageTranslateView>(appState);
        view->resize(Mac_ImageTranslateView::minimumWidth, Mac_ImageTranslateView::minimumHeight);
        view->show();
    }

    // Call it after setImage, which turns inProgress on before it returns; a false result means
    // that the time ran out.
    bool waitUntilDone()
    {
        return test::spinUntil([this]() { return !view->inProgress(); }, recognitionTimeout);
    }

    // The picture as painted now, in image pixels.
    QImage canvasPixels() const
    {
        // The scroll area's widget is the canvas itself, so the grab also covers parts scrolled
        // out of view. In RGB32 each pixel reads as opaque, which lets it be compared directly
        // with a qRgb value.
        QWidget *canvas = view->findChild<QScrollArea *>()->widget();
        return canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The picture is shown as it was captured, with nothing painted over it.
    void expectOriginalShown(const QImage &picture) const
    {
        const QImage shown = canvasPixels();
        // Sizes are compared first, and fatally, because the pixel comparison needs equal
        // pictures. A canvas still zoomed to 2.0 would already stop here.
        ASSERT_EQ(shown.size(), picture.size());
        EXPECT_EQ(test::differingShare(shown, picture.convertToFormat(QImage::Format_RGB32)), 0)
            << "something is painted over the original";
    }

    // The toolbar's segment of that title.
    StyledButton *segment(const QString &title) const
    {
        for (StyledButton *button : view->findChildren<StyledButton *>()) {
            if (button->label().spokenText() == title)
                return button;
        }
        // This failure doesn't end the test, so a caller has to check the pointer before pressing
        // the button.
        ADD_FAILURE() << "no \"" << title.toStdString() << "\" segment";
        return nullptr;
    }

    // Each box is white where the window's grey was, with dark text inside it.
    void expectEachBoxPaintedOver() const
    {
        const QImage pixels = canvasPixels();
        for (const RecognizedText &box : view->rectangles()) {
            // Two corners describe the area well enough because the test lines are level. Taking 2
            // pixels off each side keeps blended edge pixels out of the counts.
            const QRect inside = QRectF(box.topLeft, box.bottomRight).toRect().adjusted(2, 2, -2, -2);
            int white = 0, dark = 0;
            for (int y = inside.top(); y <= inside.bottom(); ++y) {
                for (int x = inside.left(); x <= inside.right(); ++x) {
                    const int grey = qGray(pixels.pixel(x, y));
                    white += pixels.pixel(x, y) == qRgb(255, 255, 255);
                    dark += grey < 80;
                }
            }
            const int area = inside.width() * inside.height();
            // The limits are loose on purpose of counting shapes, not exact letters: an inner area
            // of 296 by 36 is 10656 pixels, so more than 3552 must be white and more than 213
            // dark. White alone would mean a box without its text.
            EXPECT_GT(white, area / 3) << box.original.toStdString();
            EXPECT_GT(dark, area / 50) << box.original.toStdString();
        }
    }

    // Declared before the view, so the view is destroyed before the state it was built with.
    AppState appState;
    std::unique_ptr<Mac_ImageTranslateView> view;
};

TEST_F(ImageTranslateViewTest, TwoRecognisedLinesShowTheGatewaysTranslationsOverThem)
{
    // The reply is set up before the picture, since setting the picture starts the run that will
    // ask for it.
    gateway.on(imagePath).respond(
        200, answer({{"Open the settings", "Einstellungen öffnen"}, {"Close the window", "Fenster schließen"}}));
    const QImage picture = windowRegion(QStringLiteral("Open the settings"), QStringLiteral("Close the window"));
    view->setImage(picture);
    EXPECT_TRUE(view->inProgress());
    ASSERT_TRUE(waitUntilDone());

    EXPECT_EQ(originals(*view), (QStringList{"Open the settings", "Close the window"}));
    EXPECT_EQ(translations(*view), (QStringList{"Einstellungen öffnen", "Fenster schließen"}));
    EXPECT_EQ(view->status(), Mac_ImageTranslateView::Status::none);
    // Both lines travel in one request, in the order they were recognised.
    ASSERT_EQ(gateway.requests().size(), 1);
    EXPECT_EQ(sentTexts(gateway.requests().constFirst()), (QStringList{"Open the settings", "Close the window"}));
    EXPECT_EQ(QJsonDocument::fromJson(gateway.requests().constFirst().body).object().value("toLanguage").toString(),
              QStringLiteral("de"));

    // Has to run before the zoom below, because the boxes are in image pixels and are looked up
    // directly in the grabbed canvas.
    expectEachBoxPaintedOver();
    saveScreenshots(*view, QStringLiteral("translated"));

    view->setImageScale(2.0);
    // The canvas grows with the scale: 720 by 230 at 2.0 is 1440 by 460.
    EXPECT_EQ(view->findChild<QScrollArea *>()->widget()->size(), QSize(1440, 460));
    saveScreenshots(*view, QStringLiteral("zoomed-200"));

    // The original, zoomed back: the capture as it was.
    view->setImageScale(1.0);
    view->setShowTranslated(false);
    expectOriginalShown(picture);
    saveScreenshots(*view, QStringLiteral("original"));
    view->setShowTranslated(true);
}

TEST_F(ImageTranslateViewTest, TheTwoSegmentsShowTheTranslationOrTheOriginalAndMarkTheOneShown)
{
    gateway.on(imagePath).respond(
        200, answer({{"Open the settings", "Einstellungen öffnen"}, {"Close the window", "Fenster schließen"}}));
    const QImage picture = windowRegion(QStringLiteral("Open the settings"), QStringLiteral("Close the window"));
    view->setImage(picture);
    ASSERT_TRUE(waitUntilDone());
    StyledButton *translated = segment(QStringLiteral("Translated"));
    StyledButton *original = segment(QStringLiteral("Original"));
    ASSERT_TRUE(translated && original);

    // Each segment is pressed twice: a segment selects its own view and doesn't toggle, so the
    // second press must change nothing.
    const struct {
        const char *name;
        StyledButton *press;
        bool showsTranslation;
    } steps[] = {
        {"Original", original, false},
        {"Original again", original, false},
        {"Translated", translated, true},
        {"Translated again", translated, true},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        QTest::mouseClick(step.press, Qt::LeftButton);
        EXPECT_EQ(view->showTranslated(), step.showsTranslation);
        EXPECT_EQ(translated->buttonStyle().isOn(), step.showsTranslation) << "the segment shown is marked";
        EXPECT_EQ(original->buttonStyle().isOn(), !step.showsTranslation);
        if (step.showsTranslation)
            expectEachBoxPaintedOver();
        else
            expectOriginalShown(picture);
    }

    // Pressing on the picture with Original chosen still leaves the translation chosen once released.
    QTest::mouseClick(original, Qt::LeftButton);
    QWidget *canvas = view->findChild<QScrollArea *>()->widget();
    // Press and release are sent separately so that the held state can be examined between them.
    QTest::mousePress(canvas, Qt::LeftButton, {}, canvas->rect().center());
    expectOriginalShown(picture);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, canvas->rect().center());
    EXPECT_TRUE(view->showTranslated());
    EXPECT_TRUE(translated->buttonStyle().isOn());
    expectEachBoxPaintedOver();
}

TEST_F(ImageTranslateViewTest, ANewerPictureIsNeverOverwrittenByAnOlderRun)
{
    const QImage first = windowRegion(QStringLiteral("Open the settings"), QStringLiteral("Close the window"));
    const QImage second = windowRegion(QStringLiteral("Save your work"), QStringLiteral("Print the page"));
    const QByteArray secondAnswer = answer({{"Save your work", "Arbeit sichern"}, {"Print the page", "Seite drucken"}});

    // The first run's translation comes back only after the second picture's.
    gateway.on(imagePath)
        .respondOnRelease(
            200, answer({{"Open the settings", "Einstellungen öffnen"}, {"Close the window", "Fenster schließen"}}))
        .respond(200, secondAnswer);
    // Created before the first picture so that it is listening when the run reports what it
    // dropped.
    test::MessageRecorder recorder("insight.imagetranslate");
    view->setImage(first);
    // The first run must have sent its request before the second picture arrives. Replaced any
    // earlier, during recognition, it would send nothing, and the held reply would go to the
    // second run.
    ASSERT_TRUE(gateway.waitForRequests(1, recognitionTimeout));
    view->setImage(second);
    ASSERT_TRUE(gateway.waitForRequests(2, recognitionTimeout));
    // Succeeds while the first reply is still held, because progress follows the newest run and
    // doesn't wait for superseded ones.
    ASSERT_TRUE(waitUntilDone());
    EXPECT_EQ(translations(*view), (QStringList{"Arbeit sichern", "Seite drucken"}));
    gateway.release();
    // The log message is the sign that the late reply has been handled. Without this wait the
    // checks below could pass simply because the reply had not arrived yet.
    ASSERT_TRUE(test::spinUntil(
        [&]() { return recorder.texts().contains(QStringLiteral("Dropped the translations of superseded run 1")); },
        30s));
    EXPECT_EQ(translations(*view), (QStringList{"Arbeit sichern", "Seite drucken"}));
    EXPECT_FALSE(view->inProgress());
    EXPECT_EQ(view->image(), second);
}

TEST_F(ImageTranslateViewTest, APictureReplacedWhileItIsRecognisedSendsNothing)
{
    gateway.on(imagePath).respond(200,
                                  answer({{"Save your work", "Arbeit sichern"}, {"Print the page", "Seite drucken"}}));
    test::MessageRecorder recorder("insight.imagetranslate");
    view->setImage(windowRegion(QStringLiteral("Open the settings"), QStringLiteral("Close the window")));
    // Follows at once, without letting events run in between, so the first run is replaced before
    // its boxes can be delivered.
    view->setImage(windowRegion(QStringLiteral("Save your work"), QStringLiteral("Print the page")));
    // Waits for both events, since the old run may report its dropped boxes before or after the
    // new run finishes.
    ASSERT_TRUE(test::spinUntil(
        [&]() {
            return !view->inProgress()
                && recorder.texts().contains(QStringLiteral("Dropped the boxes of superseded run 1"));
        },
        recognitionTimeout));
    ASSERT_EQ(gateway.requests().size(), 1);
    // The single request carries the second picture's lines, which shows that the first run
    // stopped before asking for a translation.
    EXPECT_EQ(sentTexts(gateway.requests().constFirst()), (QStringList{"Save your work", "Print the page"}));
    EXPECT_EQ(translations(*view), (QStringList{"Arbeit sichern", "Seite drucken"}));
}

TEST_F(ImageTranslateViewTest, ARunThatFindsNothingOrFailsSaysSoInOneLine)
{
    struct Case {
        const char *name;
        QImage image;
        int status;
        Mac_ImageTranslateView::Status expected;
        QString text;
        int requests;
        QStringList translated;
    };
    // Without text there is nothing to send, so no request and no boxes are expected. A failed
    // translation comes after recognition: one request was made, and both boxes remain without a
    // translation.
    const Case cases[] = {
        {"no-text",
         test::renderedText({720, 230}, {}, 36, QColor(246, 247, 250)),
         200,
         Mac_ImageTranslateView::Status::noTextFound,
         QStringLiteral("No text found"),
         0,
         {}},
        {"translation-failed",
         windowRegion(QStringLiteral("Open the settings"), QStringLiteral("Close the window")),
         500,
         Mac_ImageTranslateView::Status::translationFailed,
         QStringLiteral("Translation failed"),
         1,
         {"<none>", "<none>"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A gateway of its own gives each case a request count that starts at zero. It goes away
        // at the end of the pass, which is why the fixture's gateway is installed again after the
        // loop.
        LoopbackGateway route;
        route.installAsGateway();
        route.on(imagePath).respond(c.status, answer({}));
        view->setImage(c.image);
        ASSERT_TRUE(waitUntilDone());
        EXPECT_EQ(view->status(), c.expected);
        EXPECT_EQ(view->statusText(), c.text);
        // A label a screen reader reads as it is shown.
        auto *line = view->findChild<QLabel *>(QStringLiteral("image.status"));
        ASSERT_TRUE(line);
        EXPECT_TRUE(line->isVisible());
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(line);
        ASSERT_TRUE(spoken);
        EXPECT_EQ(spoken->role(), QAccessible::StaticText);
        EXPECT_EQ(spoken->text(QAccessible::Name), c.text);
        EXPECT_EQ(route.requests().size(), c.requests);
        EXPECT_EQ(translations(*view), c.translated);
        saveScreenshots(*view, QString::fromLatin1(c.name));
    }
    // The next picture starts without the line.
    gateway.installAsGateway();
    gateway.on(imagePath).respond(200, answer({}));
    view->setImage(windowRegion(QStringLiteral("Open the settings"), QStringLiteral("Close the window")));
    // Checked before waiting: setting a picture clears the old status at once, not when the new
    // run ends.
    EXPECT_EQ(view->status(), Mac_ImageTranslateView::Status::none);
    ASSERT_TRUE(waitUntilDone());
    // A successful but empty answer gives each box its own text as the translation, unlike the
    // failed request above, which leaves the translations unset.
    EXPECT_EQ(translations(*view), (QStringList{"Open the settings", "Close the window"}));
}

TEST_F(ImageTranslateViewTest, AFailedTranslationLeavesTheOriginalLinesInViewWithoutBoxes)
{
    gateway.on(imagePath).respond(500, answer({}));
    view->setImage(windowRegion(QStringLiteral("Open the settings"), QStringLiteral("Close the window")));
    ASSERT_TRUE(waitUntilDone());
    ASSERT_EQ(view->status(), Mac_ImageTranslateView::Status::translationFailed);
    // Two boxes must exist, or the loop over them below would check nothing.
    ASSERT_EQ(view->rectangles().size(), 2);
    ASSERT_TRUE(view->showTranslated()) << "the default view";

    // Inside each line the window's grey and its own dark letters show; no white box covers them.
    const QImage pixels = canvasPixels();
    for (const RecognizedText &box : view->rectangles()) {
        SCOPED_TRACE(box.original.toStdString());
        const QRect inside = QRectF(box.topLeft, box.bottomRight).toRect().adjusted(2, 2, -2, -2);
        int white = 0, background = 0, dark = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QRgb pixel = pixels.pixel(x, y);
                white += pixel == qRgb(255, 255, 255);
                background += pixel == qRgb(246, 247, 250);
                dark += qGray(pixel) < 80;
            }
        }
        const int area = inside.width() * inside.height();
        // No pixel of the drawn background is pure white, so a single white one would betray a box
        // painted over the line.
        EXPECT_EQ(white, 0);
        EXPECT_GT(background, area / 3);
        EXPECT_GT(dark, area / 50);
    }
    saveScreenshots(*view, QStringLiteral("failed-original-lines"));
}

TEST_F(ImageTranslateViewTest, AWindowClosedOrGoneMidRunIsNeverWrittenTo)
{
    // A closed window still exists and can be inspected afterwards; a destroyed one can't, so
    // there the test relies on the late reply being dropped without a crash.
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "closed");
        LoopbackGateway route;
        route.installAsGateway();
        route.on(imagePath).respondOnRelease(200, answer({{"Open the settings", "Einstellungen öffnen"}}));
        test::MessageRecorder recorder("insight.imagetranslate");
        // Replaces the fixture's view. Runs are counted per view, so the message below names run 1
        // in both passes.
        view = std::make_unique<Mac_ImageTranslateView>(appState);
        view->show();
        view->setImage(windowRegion(QStringLiteral("Open the settings"), QStringLiteral("Close the window")));
        ASSERT_TRUE(route.waitForRequests(1, recognitionTimeout));
        // Taken while the reply is held back, so a late write to the boxes would show up as a
        // difference.
        const QList<RecognizedText> before = view->rectangles();
        if (destroyed)
            view.reset();
        else
            view->close();
        route.release();
        // The message is expected even when the view is gone, so the reply has to be handled
        // without going through the view.
        ASSERT_TRUE(test::spinUntil(
            [&]() { return recorder.texts().contains(QStringLiteral("Dropped the translations of superseded run 1")); },
            30s));
        if (!destroyed) {
            EXPECT_EQ(view->rectangles(), before);
            // Closing also ends the progress state, although the reply was still outstanding at
            // that moment.
            EXPECT_FALSE(view->inProgress());
        }
    }
}

TEST_F(ImageTranslateViewTest, PressAndHoldAnywhereOverTheZoomAreaShowsTheOriginalUnderTheBusyIndicator)
{
    gateway.on(imagePath).respond(200, answer({{"Open", "Öffnen"}}));
    // A small picture: the zoom area has a margin around it.
    view->setImage(test::renderedText({240, 90}, {{QStringLiteral("Open"), {20, 55}}}, 36, QColor(246, 247, 250)));
    ASSERT_TRUE(view->inProgress());
    // While it runs the busy indicator covers the content area, over the toolbar.
    auto *busy = view->findChild<BXProgressView *>();
    ASSERT_TRUE(busy && busy->isVisible());
    QWidget *content = busy->parentWidget();
    EXPECT_EQ(busy->geometry(), content->rect());
    // Qt keeps child widgets in stacking order, with later ones on top, so a higher index means
    // that the indicator covers its sibling.
    const QObjectList layers = content->children();
    const auto above = [&](QObject *widget) { return layers.indexOf(busy) > layers.indexOf(widget); };
    for (QObject *layer : layers) {
        // Hidden siblings and children that aren't widgets cover nothing and are passed over.
        if (layer != busy && layer->isWidgetType() && static_cast<QWidget *>(layer)->isVisible()) {
            EXPECT_TRUE(above(layer)) << layer->metaObject()->className();
        }
    }
    ASSERT_TRUE(waitUntilDone());
    // Kept as the reference for what must return after each release.
    const QImage translatedPixels = canvasPixels();

    QScrollArea *zoom = view->findChild<QScrollArea *>();
    QWidget *viewport = zoom->viewport();
    // A point 4 pixels from the left edge, at half height. The canvas's geometry is relative to
    // the same viewport, so the next check can compare the two directly.
    const QPoint margin(4, viewport->height() / 2);
    ASSERT_FALSE(zoom->widget()->geometry().contains(margin)) << "the point lies beside the picture";
    const struct {
        const char *name;
        QWidget *target;
        QPoint at;
    } places[] = {
        {"the margin", viewport, margin},
        {"the picture", zoom->widget(), zoom->widget()->rect().center()},
    };
    for (const auto &place : places) {
        SCOPED_TRACE(place.name);
        // The button stays down during the checks, because the original is shown for as long as it
        // is held.
        QTest::mousePress(place.target, Qt::LeftButton, {}, place.at);
        EXPECT_FALSE(view->showTranslated());
        expectOriginalShown(view->image());
        QTest::mouseRelease(place.target, Qt::LeftButton, {}, place.at);
        EXPECT_TRUE(view->showTranslated());
        EXPECT_EQ(test::differingShare(canvasPixels(), translatedPixels), 0) << "the translation comes back";
    }
}

TEST_F(ImageTranslateViewTest, ZoomShortcutsActOnlyInTheActiveImageWindow)
{
    QWidget other;
    other.resize(300, 200);
    other.show();
    view->activateWindow();
    // Shortcuts go to the active window, so the keys below mean nothing until the activation has
    // taken effect.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));

    struct Step {
        QKeyCombination keys;
        double expected;
    };
    // The steps build on one another: 1.0 goes to 1.1, then 1.2, back to 1.0 and down to 0.9. The
    // last two lack Ctrl and must leave 0.9 alone.
    const Step steps[] = {
        {Qt::CTRL | Qt::Key_Equal, 1.1}, {Qt::CTRL | Qt::Key_Plus, 1.2},        {Qt::CTRL | Qt::Key_0, 1.0},
        {Qt::CTRL | Qt::Key_Minus, 0.9}, {Qt::NoModifier | Qt::Key_Equal, 0.9}, {Qt::ALT | Qt::Key_0, 0.9},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(QKeySequence(step.keys).toString().toStdString());
        QTest::keyClick(view.get(), step.keys.key(), step.keys.keyboardModifiers());
        EXPECT_NEAR(view->imageScale(), step.expected, 1e-9);
    }

    // The wheel zooms only with Ctrl held.
    QWidget *viewport = view->findChild<QScrollArea *>()->viewport();
    const auto wheel = [viewport](Qt::KeyboardModifiers modifiers) {
        // An angle of 120 is one notch of an ordinary wheel, and with Ctrl it takes the scale from
        // 0.9 to 1.0. The event is delivered before sendEvent returns, so the scale can be read
        // straight away.
        QWheelEvent event(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &event);
    };
    wheel(Qt::ControlModifier);
    EXPECT_NEAR(view->imageScale(), 1.0, 1e-9);
    wheel(Qt::NoModifier);
    EXPECT_NEAR(view->imageScale(), 1.0, 1e-9);

    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(&other, Qt::Key_Equal, Qt::ControlModifier);
    QTest::keyClick(&other, Qt::Key_0, Qt::ControlModifier);
    EXPECT_NEAR(view->imageScale(), 1.0, 1e-9);
    // At 1.0 a reset that wrongly reached this window would go unnoticed. Moving to 0.9 first
    // makes Ctrl+0 in the other window a real test.
    view->zoomOut();
    QTest::keyClick(&other, Qt::Key_0, Qt::ControlModifier);
    EXPECT_NEAR(view->imageScale(), 0.9, 1e-9);
}

TEST_F(ImageTranslateViewTest, TabReachesTheRecognisedLinesWhichTheArrowsMoveThroughAsAScreenReaderHearsThem)
{
    gateway.on(imagePath).respond(
        200, answer({{"Open the settings", "Einstellungen öffnen"}, {"Close the window", "Fenster schließen"}}));
    // Scripts find the window by the identifier the other windows' content carries; a screen reader says its title.
    EXPECT_EQ(view->objectName(), QStringLiteral("translator.popup"));
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Image Translation"));
    auto *canvas = view->findChild<ImageTranslateCanvas *>();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->focusPolicy(), Qt::NoFocus) << "no stop before there are lines";
    view->setImage(windowRegion(QStringLiteral("Open the settings"), QStringLiteral("Close the window")));
    ASSERT_TRUE(waitUntilDone());
    ASSERT_EQ(view->rectangles().size(), 2);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));

    // After the toolbar, whose last control is Zoom Out, comes the picture's list of lines.
    StyledButton *zoomOut = nullptr;
    for (StyledButton *button : view->findChildren<StyledButton *>()) {
        if (button->accessibleName() == QStringLiteral("Zoom Out"))
            zoomOut = button;
    }
    ASSERT_TRUE(zoomOut);
    // Starts from the toolbar's last control, so a single Tab has to land on the canvas.
    zoomOut->setFocus(Qt::TabFocusReason);
    QTest::keyClick(zoomOut, Qt::Key_Tab);
    ASSERT_TRUE(canvas->hasFocus());
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(canvas);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 2);
    const auto spoken = [&](int line) { return list->child(line)->text(QAccessible::Name); };
    // Gives the index of the line that holds the accessible focus, or -1 when there is none.
    const auto focusedLine = [&] {
        QAccessibleInterface *focus = list->focusChild();
        return focus ? list->indexOfChild(focus) : -1;
    };
    EXPECT_EQ(spoken(0), QStringLiteral("Einstellungen öffnen"));
    EXPECT_EQ(spoken(1), QStringLiteral("Fenster schließen"));
    EXPECT_EQ(list->child(0)->role(), QAccessible::ListItem);
    // Name and description hold the two texts of a line: the one shown is the name, the other the
    // description. They change places when the original is shown.
    EXPECT_EQ(list->child(0)->text(QAccessible::Description), QStringLiteral("Open the settings"));
    EXPECT_EQ(focusedLine(), 0);
    EXPECT_TRUE(list->child(0)->state().focused);
    // Each line's place on screen is its box's.
    const QRect first = list->child(0)->rect();
    // The middle of a box in image coordinates is also its place on the canvas at a scale of 1.0;
    // mapping it to the screen makes it comparable with the reported rectangle.
    EXPECT_TRUE(first.contains(canvas->mapToGlobal(
        ((view->rectangles().at(0).topLeft + view->rectangles().at(0).bottomRight) / 2).toPoint())));

    const struct {
        Qt::Key key;
        int line;
    } steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 1}, {Qt::Key_Up, 0},   {Qt::Key_Left, 0},
                 {Qt::Key_End, 1},  {Qt::Key_Home, 0}, {Qt::Key_Right, 1}};
    const QImage before = canvas->grab().toImage();
    for (const auto &step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        QTest::keyClick(canvas, step.key);
        EXPECT_EQ(canvas->currentLine(), step.line);
        EXPECT_EQ(focusedLine(), step.line);
        EXPECT_TRUE(list->child(step.line)->state().focused);
        // With two lines, 1 - line is the other one, so exactly one of them reports the focus.
        EXPECT_FALSE(list->child(1 - step.line)->state().focused);
    }
    EXPECT_NE(canvas->grab().toImage(), before) << "the ring follows the current line";

    // The original shown: the lines are heard as they now read.
    view->setShowTranslated(false);
    EXPECT_EQ(spoken(0), QStringLiteral("Open the settings"));
    EXPECT_EQ(list->child(0)->text(QAccessible::Description), QStringLiteral("Einstellungen öffnen"));

    // A picture without lines leaves nothing to reach.
    gateway.on(imagePath).respond(200, answer({}));
    view->setImage(test::renderedText({720, 230}, {}, 36, QColor(246, 247, 250)));
    ASSERT_TRUE(waitUntilDone());
    // The interface obtained earlier follows the canvas as it changes; its lines are gone once the
    // new picture yields none.
    EXPECT_EQ(list->childCount(), 0);
    // The canvas held the focus until now and has to give it up, as a list without lines is no
    // stop for Tab.
    EXPECT_FALSE(canvas->hasFocus());
    EXPECT_EQ(canvas->focusPolicy(), Qt::NoFocus);
}

TEST_F(ImageTranslateViewTest, AJapaneseCaptureIsReadInJapaneseAndPaintedOverInEnglish)
{
    // Replaces the fixture's German before the picture is set, so that the run starts with English
    // as its target.
    appState.setToLanguageForImageText(QStringLiteral("en"));
    gateway.on(imagePath).respond(200,
                                  answer({{"設定を開いてください", "Please open the settings"},
                                          {"右上のボタンを押します", "Press the button at the top right"}}));
    view->setImage(windowRegion(QStringLiteral("設定を開いてください"), QStringLiteral("右上のボタンを押します")));
    ASSERT_TRUE(waitUntilDone());

    EXPECT_EQ(originals(*view), (QStringList{"設定を開いてください", "右上のボタンを押します"}));
    EXPECT_EQ(translations(*view), (QStringList{"Please open the settings", "Press the button at the top right"}));
    EXPECT_EQ(view->status(), Mac_ImageTranslateView::Status::none);
    expectEachBoxPaintedOver();
    // No stroke of the Japanese shows beside the translations.
    QList<QPolygonF> boxes;
    for (const RecognizedText &box : view->rectangles())
        boxes.append(QPolygonF({box.topLeft, box.topRight, box.bottomRight, box.bottomLeft}));
    // Uses the box's four corners, so a slightly tilted box is tested by its real outline and not
    // by an upright rectangle around it.
    const auto covered = [&boxes](QPointF point) {
        return std::any_of(boxes.cbegin(), boxes.cend(),
                           [point](const QPolygonF &box) { return box.containsPoint(point, Qt::OddEvenFill); });
    };
    const QImage pixels = canvasPixels();
    int uncovered = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QPointF centre(x + 0.5, y + 0.5);
            // Dark pixels up to one pixel outside a box are tolerated. If a box ends at x = 100,
            // pixel 100 has its centre at 100.5, and one step back, 99.5, is inside; pixel 101
            // gives 101.5 and 100.5, both outside, and counts, unless another box covers it.
            uncovered += qGray(pixels.pixel(x, y)) < 80 && !covered(centre) && !covered(centre + QPointF(1, 1))
                && !covered(centre - QPointF(1, 1));
        }
    }
    EXPECT_EQ(uncovered, 0);
    saveScreenshots(*view, QStringLiteral("japanese-translated"));
    view->setShowTranslated(false);
    saveScreenshots(*view, QStringLiteral("japanese-original"));
    view->setShowTranslated(true);
}

} // namespace
} // namespace quillbox
