/*
 * Checks the frameless windows' chrome inside the test program: the size and flags a mode gives a
 * window, the border that resizes it, and the title bar's lights, title, keyboard order and look.
 * The title bar tests share a fixture that puts a bar at the top of a window and hands its lights
 * made-up enter and leave events, so no pointer has to move. The last test paints the bar in both
 * colour schemes and compares the pictures region by region. A translator and a forced colour
 * scheme hold for the whole application, so the tests that set them take them back.
 */
#include "Quillbox/chrome/Mac_TrafficLightButton.h"
#include "Quillbox/chrome/Mac_WindowChromeConfigurator.h"
#include "Quillbox/chrome/Mac_WindowTitleBar.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"
#include "support/DrawnText.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>

namespace quillbox {
namespace {

using Role = Mac_LibraryTrafficLightRole;

// How often a widget was hidden.
class HideCounter : public QObject
{
public:
    // Only hides after this point count, so the moment a test makes the counter decides what it
    // measures.
    explicit HideCounter(QWidget &widget) { widget.installEventFilter(this); }

    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The comparison adds 1 for a hide and 0 for any other event.
        count += event->type() == QEvent::Hide;
        // Passes the event on, so counting does not change what the widget does.
        return false;
    }
};

TEST(WindowChromeTest, TheSizeModeSetsTheWindowsSizeAndWhetherItResizes)
{
    // The window has the size "before" when the mode is applied and must have "after" next. Width
    // and height are raised separately: a minimum of 800 by 500 turns 700 by 600 into 800 by 600.
    struct Case {
        const char *name;
        Mac_WindowChromeSizeMode mode;
        QSize before;
        QSize after;
        bool resizable;
    };
    const Case cases[] = {
        {"minimum wider than the window", Mac_WindowChromeSizeMode::minimum({800, 500}), {700, 600}, {800, 600}, true},
        {"minimum the window already meets",
         Mac_WindowChromeSizeMode::minimum({800, 500}),
         {900, 650},
         {900, 650},
         true},
        {"fixed at the window's size", Mac_WindowChromeSizeMode::fixed({720, 560}), {720, 560}, {720, 560}, false},
        {"fixed wider than the window", Mac_WindowChromeSizeMode::fixed({720, 560}), {700, 560}, {720, 560}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(c.before);
        applyWindowChrome(&window, c.mode);
        EXPECT_EQ(window.size(), c.after);
        EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
        // Both modes set the minimum to their size. A fixed one sets the maximum to it as well, so
        // a maximum that differs from the minimum is what marks a resizable window.
        EXPECT_EQ(window.minimumSize(), c.mode.size);
        EXPECT_EQ(window.maximumSize() != window.minimumSize(), c.resizable);
    }
    // No window at all must be accepted; coming back from the call is the whole check.
    applyWindowChrome(nullptr, Mac_WindowChromeSizeMode::fixed({1, 1}));
}

TEST(WindowChromeTest, TheConfiguratorChromesTheWindowItIsPutIn)
{
    QWidget window;
    // Smaller than the minimum both ways, so the size checked below can only come from the chrome
    // reaching the window through its content.
    window.resize(300, 200);
    auto *content = new QWidget(&window);
    new Mac_WindowChromeConfigurator(Mac_WindowChromeSizeMode::minimum({640, 480}), content);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.size(), QSize(640, 480));

    // Content built on its own and put into a window later, as it is or inside a scroll area, is chromed as soon
    // as it is there: showing the window never hides it to change its flags, which a window manager may see as a
    // window unmapped for good.
    for (const bool scrolled : {false, true}) {
        SCOPED_TRACE(scrolled ? "in a scroll area" : "as it is");
        QWidget later;
        // Without a parent there is no window to chrome yet; the configurator has to wait for one.
        auto *orphan = new QWidget;
        new Mac_WindowChromeConfigurator(Mac_WindowChromeSizeMode::fixed({500, 300}), orphan);
        QWidget *held = orphan;
        if (scrolled) {
            auto *scroller = new QScrollArea;
            // The content's own parent changes here, to the scroll area's viewport, and not again
            // when the scroll area goes into the window. The configurator has to notice a move
            // further up.
            scroller->setWidget(orphan);
            held = scroller;
        }
        (new QVBoxLayout(&later))->addWidget(held);
        // Checked before the window is shown: being added to its layout must have been enough.
        EXPECT_TRUE(later.windowFlags().testFlag(Qt::FramelessWindowHint));
        // Made after the flags are set, so it counts only hides caused by showing the window and
        // by the events that follow.
        HideCounter hides(later);
        later.show();
        QApplication::processEvents();
        EXPECT_TRUE(later.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(later.isVisible());
        EXPECT_EQ(hides.count, 0);
        EXPECT_EQ(later.size(), QSize(500, 300));
    }
}

TEST(WindowChromeTest, OnlyPressesWithinTheBorderResize)
{
    // The window's pixels run from 0 to 399 across and 0 to 299 down. With a border of b, the left
    // strip is 0 to b - 1 and the right one 400 - b to 399. The nearest points without an edge are
    // therefore b and 401 - b - 2, which is 399 - b. Points outside the window, -1 and 400, give
    // no edge either, and a corner gives both of its edges.
    const QSize size(400, 300);
    const int border = Mac_WindowChromeConfigurator::resizeBorder;
    struct Case {
        QPoint at;
        Qt::Edges edges;
    };
    const Case cases[] = {
        {{200, 150}, {}},
        {{0, 150}, Qt::LeftEdge},
        {{border - 1, 150}, Qt::LeftEdge},
        {{border, 150}, {}},
        {{399, 150}, Qt::RightEdge},
        {{400 - border, 150}, Qt::RightEdge},
        {{401 - border - 2, 150}, {}},
        {{200, 0}, Qt::TopEdge},
        {{200, 299}, Qt::BottomEdge},
        {{0, 0}, Qt::LeftEdge | Qt::TopEdge},
        {{399, 299}, Qt::RightEdge | Qt::BottomEdge},
        {{399, 0}, Qt::RightEdge | Qt::TopEdge},
        {{-1, 150}, {}},
        {{400, 150}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        EXPECT_EQ(Mac_WindowChromeConfigurator::edgesAt(c.at, size), c.edges);
    }
}

class TitleBarTest : public testing::Test
{
protected:
    // The window owns the layout and the bar. Without margins the bar spans the full width, and
    // the stretch keeps it at the top; a widget a test adds later goes below the stretch.
    static Mac_WindowTitleBar *addBar(QWidget &window, Mac_WindowTitleBar::Options options)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *bar = new Mac_WindowTitleBar(std::move(options), &window);
        layout->addWidget(bar);
        layout->addStretch(1);
        window.resize(400, 200);
        return bar;
    }

    // Sent straight to the light and handled before the call returns, so a test can check at once.
    // It can also leave two lights entered at the same time, as happens when the pointer moves
    // between them.
    static void hover(Mac_TrafficLightButton *light, bool entering)
    {
        if (entering) {
            QEnterEvent enter(QPointF(7, 7), QPointF(7, 7), QPointF(7, 7));
            QApplication::sendEvent(light, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(light, &leave);
        }
    }

    // Listed in the fixed order close, minimize, zoom, whatever order they were hovered in.
    static QList<Role> glyphsShown(const Mac_WindowTitleBar &bar)
    {
        QList<Role> shown;
        for (const Role role : {Role::close, Role::minimize, Role::zoom})
            if (bar.trafficLight(role)->isGlyphShown())
                shown.append(role);
        return shown;
    }
};

TEST_F(TitleBarTest, OnlyTheLightUnderThePointerShowsItsGlyph)
{
    QWidget window;
    Mac_WindowTitleBar *bar = addBar(window, {.title = QStringLiteral("Library"), .font = Fonts::system(13)});
    EXPECT_EQ(bar->hoveredTrafficLight(), std::nullopt);
    EXPECT_TRUE(glyphsShown(*bar).isEmpty());

    hover(bar->trafficLight(Role::zoom), true);
    EXPECT_EQ(glyphsShown(*bar), QList<Role>{Role::zoom});
    // Moving on: the new light is entered before the old one hears it was left.
    hover(bar->trafficLight(Role::close), true);
    hover(bar->trafficLight(Role::zoom), false);
    // The late leave came from zoom and must not clear the hover that by then belongs to close.
    EXPECT_EQ(bar->hoveredTrafficLight(), Role::close);
    EXPECT_EQ(glyphsShown(*bar), QList<Role>{Role::close});
    hover(bar->trafficLight(Role::close), false);
    EXPECT_EQ(bar->hoveredTrafficLight(), std::nullopt);
    EXPECT_TRUE(glyphsShown(*bar).isEmpty());
}

TEST_F(TitleBarTest, TheLightsActOnTheirOwnWindowNotTheActiveOne)
{
    QWidget own;
    QWidget other;
    Mac_WindowTitleBar *bar = addBar(own, {.title = QStringLiteral("Library"), .font = Fonts::system(13)});
    own.show();
    other.show();
    // With the other window active, a light that acted on the active window would change the wrong
    // one, and the checks on both windows would show it.
    QApplication::setActiveWindow(&other);
    ASSERT_EQ(QApplication::activeWindow(), &other);

    bar->trafficLight(Role::zoom)->click();
    EXPECT_TRUE(own.isMaximized());
    EXPECT_FALSE(other.isMaximized());
    // The same light undoes what it did: the second click brings the window back from maximized.
    bar->trafficLight(Role::zoom)->click();
    EXPECT_FALSE(own.isMaximized());

    bar->trafficLight(Role::minimize)->click();
    EXPECT_TRUE(own.isMinimized());
    EXPECT_FALSE(other.isMinimized());

    // Closing only hides the widget, which lives on the stack, so its state can still be asked
    // for.
    bar->trafficLight(Role::close)->click();
    EXPECT_FALSE(own.isVisible());
    EXPECT_TRUE(other.isVisible());
}

TEST_F(TitleBarTest, CloseRunsItsActionInsteadOfClosing)
{
    QWidget window;
    int closes = 0;
    Mac_WindowTitleBar *bar
        = addBar(window, {.title = QStringLiteral("Settings"), .font = Fonts::system(13), .closesWindow = false});
    QObject::connect(bar, &Mac_WindowTitleBar::closeRequested, [&closes] { ++closes; });
    window.show();
    bar->trafficLight(Role::close)->click();
    // Exactly one: the click must neither be lost nor reported twice. The slot runs within the
    // click, so there is nothing to wait for.
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(TitleBarTest, TabReachesTheLightsButAWindowShownGivesTheKeyboardToItsFirstControl)
{
    QWidget window;
    Mac_WindowTitleBar *bar = addBar(window, {.title = QStringLiteral("Library"), .font = Fonts::system(13)});
    // Made after the bar, so it follows the lights in the Tab order. It does not get the keyboard
    // on show by being first.
    auto *field = new QLineEdit(&window);
    window.layout()->addWidget(field);
    window.show();
    window.activateWindow();
    // A widget has the keyboard focus only in an active window, so the focus checks mean nothing
    // before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(field->hasFocus()) << "a key pressed at once never closes the window";

    // From the field, Tab goes round to the lights, each named by what it does.
    const struct {
        Role role;
        const char *name;
    } lights[] = {{Role::close, "Close"}, {Role::minimize, "Minimise"}, {Role::zoom, "Zoom"}};
    for (const auto &light : lights) {
        // The key goes to whichever widget has the focus, so each Tab starts where the last one
        // led: field, close, minimise, zoom.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(bar->trafficLight(light.role)->hasFocus()) << light.name;
        EXPECT_EQ(bar->trafficLight(light.role)->accessibleName(), QLatin1String(light.name));
    }
    // Taken while zoom has the focus, to be compared with the same light once Tab has moved on to
    // the field.
    const QImage ringed = bar->trafficLight(Role::zoom)->grab().toImage();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_NE(bar->trafficLight(Role::zoom)->grab().toImage(), ringed) << "the ring shows the keyboard's light";
}

// Stands in for a loaded translation and knows a single title, so that one test sees both a hit
// and a miss.
class GermanTitles : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (QByteArrayView(context) == "Quillbox" && QByteArrayView(sourceText) == "Library")
            return QStringLiteral("Bibliothek");
        // A null string tells Qt that this translator has no entry, and the source text is used in
        // the end.
        return {};
    }
    // The base class, with no messages loaded, would call itself empty, and Qt sends no language
    // change for an empty translator.
    bool isEmpty() const override { return false; }
};

TEST_F(TitleBarTest, TheTitleIsTranslatedWhereATranslationHasIt)
{
    GermanTitles german;
    QCoreApplication::installTranslator(&german);
    QWidget window;
    const Mac_WindowTitleBar library({.title = QStringLiteral("Library")}, &window);
    const Mac_WindowTitleBar unknown({.title = QStringLiteral("ImageTranslate")}, &window);
    EXPECT_EQ(library.title(), QStringLiteral("Bibliothek"));
    EXPECT_EQ(unknown.title(), QStringLiteral("ImageTranslate"));
    // Taken out while the translator, a local object, still exists.
    QCoreApplication::removeTranslator(&german);
}

// One bar per regular window, each with a different light hovered, in both schemes.
TEST_F(TitleBarTest, Screenshots)
{
    // An empty title stands for a bar without one; the title checks are skipped for it.
    struct Shot {
        const char *name;
        const char *title;
        int width;
        Role hovered;
    };
    const Shot shots[] = {
        {"library", "Library", 920, Role::close},
        {"settings", "Settings", 720, Role::minimize},
        {"image-translation", "", 920, Role::zoom},
    };
    const QString folder = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/popup");
    ASSERT_TRUE(QDir().mkpath(folder));
    std::map<std::string, QImage> lightImages;
    // Light has to come first: the dark pass compares its pictures with the ones the light pass
    // kept.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Appearance::setForcedColorScheme(scheme);
        for (const Shot &shot : shots) {
            SCOPED_TRACE(shot.name);
            QWidget window;
            window.setAutoFillBackground(true);
            QPalette palette = window.palette();
            palette.setColor(QPalette::Window, Palette::windowBackground().resolve(scheme));
            window.setPalette(palette);
            Mac_WindowTitleBar *bar = addBar(
                window, {.title = QString::fromUtf8(shot.title), .font = Fonts::system(13, FontWeight::medium)});
            // Replaces the 400 by 200 that addBar gave the window.
            window.resize(shot.width, 80);
            hover(bar->trafficLight(shot.hovered), true);
            const QString name
                = QStringLiteral("%1/title-bar-%2-%3.png")
                      .arg(folder, QString::fromUtf8(shot.name),
                           scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"));
            const QImage image = window.grab().toImage();
            EXPECT_TRUE(image.save(name)) << name.toStdString();

            const qreal ratio = image.devicePixelRatio();
            // Turns a widget's rectangle into the picture's pixels. The picture is larger than the
            // window by the device pixel ratio: at 2, a 14 by 14 widget at (10, 5) in the window
            // covers 28 by 28 pixels at (20, 10).
            const auto inPicture = [&](const QWidget *widget, QRect rect) {
                return QRect(widget->mapTo(&window, rect.topLeft()) * ratio, rect.size() * ratio);
            };
            // The hovered light shows its glyph, and nothing else on the bar changes with it.
            QWidget *hovered = bar->trafficLight(shot.hovered);
            // The second picture is of the same window with only the hover taken away, so any
            // difference between the two comes from it.
            hover(bar->trafficLight(shot.hovered), false);
            const QImage still = window.grab().toImage();
            const QRect light = inPicture(hovered, hovered->rect());
            EXPECT_GT(test::differingShare(image, still, light), 0.02) << "the hovered light looks still";
            // QRect::right() is the last column inside the light, so with a value of 60 the rest
            // of the bar starts at 62, one column clear of it.
            const int lightsEnd = bar->trafficLight(Role::zoom)->geometry().right() + 2;
            EXPECT_EQ(test::differingShare(image, still, inPicture(bar, bar->rect().adjusted(lightsEnd, 0, 0, 0))), 0);
            // The title, centred, whole and clear of the lights.
            const QString title = bar->title();
            if (!title.isEmpty()) {
                // Measured in the font given to the bar, to work out where a centred title must
                // be: one 50 wide in a bar of 920 starts at about 435.
                const int advance = QFontMetrics(Fonts::system(13, FontWeight::medium)).horizontalAdvance(title);
                QRect text(0, 0, advance, bar->height());
                text.moveCenter(bar->rect().center());
                EXPECT_GT(text.left(), lightsEnd) << "the title runs into the lights";
                EXPECT_GT(test::drawn_text_detail::inkPixels(image, inPicture(bar, text)), 0) << "no title drawn";
            }
            // Each scheme paints the bar in its own colours.
            const QRect whole = inPicture(bar, bar->rect());
            // The light picture is kept under the shot's name. The dark one must then differ from
            // it in more than half of the bar, which a bar that ignored the scheme would not.
            if (scheme == ColorScheme::light)
                lightImages[shot.name] = image;
            else
                EXPECT_GT(test::differingShare(lightImages[shot.name], image, whole), 0.5);
        }
    }
    // Ends the forcing; otherwise the dark scheme, the last one set, would stay on for tests run
    // later in the same process.
    Appearance::setForcedColorScheme(std::nullopt);
}

} // namespace
} // namespace quillbox
