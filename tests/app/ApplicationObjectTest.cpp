/*
 * Checks the application object inside the test process: its scenes, tray icon, popup and windows.
 * The fixture builds a new application over fake authentication and hot keys; a test then changes
 * a flag, counter or request on a process-wide shared object and looks at what the application
 * opened, replaced or closed. That shared state outlives a test, so the fixture lowers the menu
 * flag before launching. Tests that open windows close them and flush deferred deletions before
 * the fixture goes away. Popup placement and icon size are static functions, checked without an
 * application.
 */
#include "Quillbox/app/Brindlex_MacApp.h"
#include "Quillbox/app/Mac_MenuBarPopupWindow.h"
#include "Quillbox/checker/model/Mac_CheckerOnboardingCoordinator.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/insight/ui/Mac_ImageTranslateView.h"
#include "Quillbox/library/model/Mac_LibraryViewModel.h"
#include "Quillbox/library/ui/Mac_LibraryView.h"
#include "Quillbox/shell/AppState.h"
#include "Quillbox/shell/Mac_GlobalHotkeyService.h"
#include "Quillbox/translator/ui/Mac_InputCardView.h"
#include "Quillbox/translator/ui/Mac_MainView.h"
#include "Quillbox/translator/ui/Mac_SectionActionsView.h"
#include "app/StartUpReset.h"
#include "support/FakeCloudAuth.h"
#include "support/FakeGlobalHotKeys.h"
#include "support/PaletteSwitch.h"
#include "support/SpinUntil.h"

#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillbox;
using namespace quillbox::test;
using namespace std::chrono_literals;

namespace {

// A picture of one colour, as the region picker hands it over: nothing in it to read, so the image
// window asks the gateway nothing.
QByteArray plainPng(const QColor &color)
{
    // The format has no alpha channel and PNG is lossless, so a pixel read back from the decoded
    // picture equals the colour put in. The camera test compares colours exactly and relies on
    // this.
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    // The buffer writes straight into the byte array. It has no file name whose suffix could
    // choose a format, so the save names PNG outright.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// In the last case the limits conflict: a popup 400 high cannot keep a gap at both ends of a
// screen 300 high, so the top wins with y = 8. Its x would be 10 + 12 - 280 = -258 and is raised
// to 8.
TEST(MenuBarPopupPlacement, UnderTheTrayIconOrAtTheTopRightAndAlwaysOnScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize popup(560, 400);
    struct Case {
        const char *name;
        QRect trayIcon;
        QRect screen;
        QRect expected;
    };
    // A gap of 8 is kept to the screen edges and to the tray icon. Without an icon, x is the right
    // edge less width and gap: 1920 - 560 - 8 = 1352, or 3200 - 560 - 8 = 2632 on the second
    // screen. Under an icon the popup is centred: 1000 + 12 - 280 = 732, with y = 24 + 8 = 32. The
    // icon at 1890 would give 1622, so x is held at 1352. Above a bottom icon, y is 1056 - 8 - 400
    // = 648.
    const Case cases[] = {
        {"no tray: top right", {}, screen, {1352, 8, 560, 400}},
        {"no tray on a second screen", {}, {1920, 0, 1280, 1024}, {2632, 8, 560, 400}},
        {"a tray icon at the top, centred under it", {1000, 0, 24, 24}, screen, {732, 32, 560, 400}},
        {"a tray icon at the top right corner, pulled in", {1890, 0, 24, 24}, screen, {1352, 32, 560, 400}},
        {"a tray icon at the bottom: the popup rises above it", {1890, 1056, 24, 24}, screen, {1352, 648, 560, 400}},
        {"a screen lower than the popup keeps its top", {10, 0, 24, 24}, {0, 0, 800, 300}, {8, 8, 560, 400}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Mac_MenuBarPopupWindow::contentFrame({.trayIcon = c.trayIcon, .screen = c.screen, .content = popup}),
                  c.expected);
    }
}

TEST(MenuBarIcon, IsSixteenPointsHighWithItsAspectKept)
{
    // The height is fixed at 16 and the width scales with it: 32 * 16 / 20 = 25.6. The fraction is
    // kept, hence QSizeF.
    EXPECT_EQ(Brindlex_MacApp::menuBarIconSize({32, 20}), QSizeF(25.6, 16));
    EXPECT_EQ(Brindlex_MacApp::menuBarIconSize({16, 16}), QSizeF(16, 16));
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QIcon icon = Brindlex_MacApp::menuBarIcon(scheme);
        // A null icon offers no sizes, and first() needs a list that is not empty, so the test has
        // to stop here.
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.availableSizes().first().height(), 16);
    }
}

class ApplicationObjectTest : public testing::Test
{
protected:
    ApplicationObjectTest()
    {
        // AppState is one object for the whole process, and an earlier test may have left the flag
        // raised. Lowering it before the launch makes the popup start hidden.
        AppState::shared().setMenuPresented(false);
        application.finishLaunching();
    }

    // The order of these members matters: the service is given the address of hotKeys, and the
    // delegate that of hotkeyService, so each comes after what it points to. Destruction runs in
    // reverse, so the application goes first.
    FakeCloudAuth auth;
    StartUpReset startUpReset;
    FakeGlobalHotKeys hotKeys;
    Mac_GlobalHotkeyService hotkeyService{&hotKeys};
    Brindlex_MacApp application{std::make_unique<Mac_AppDelegate>(&hotkeyService)};
};

TEST_F(ApplicationObjectTest, DeclaresTheFourWindowsAndOpensEachOnce)
{
    QStringList identifiers;
    for (const Brindlex_MacApp::Scene &scene : application.scenes())
        identifiers.append(scene.identifier);
    EXPECT_EQ(identifiers, (QStringList{"ImageTranslate", "SettingsView", "LibraryView", "CheckerOnboarding"}));
    EXPECT_EQ(application.scenes().at(2).title, QStringLiteral("Library"));

    struct Case {
        Mac_RegularWindowID id;
        // What the window manager and the task switcher show.
        const char *title;
    };
    // The onboarding case has a null title, which skips the title check below.
    for (const auto [id, title] :
         {Case{Mac_RegularWindowID::imageTranslate, "Image Translation"},
          Case{Mac_RegularWindowID::settings, "Quillbox Settings"}, Case{Mac_RegularWindowID::library, "Library"},
          Case{Mac_RegularWindowID::checkerOnboarding, nullptr}}) {
        SCOPED_TRACE(static_cast<int>(id));
        // Raised again on each turn so that the check further down can see the opening lower it.
        // With the flag already low, that check would prove nothing.
        AppState::shared().setMenuPresented(true);
        ASSERT_TRUE(application.openWindow(id));
        QWidget *window = application.openedWindow(id);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        if (title) {
            EXPECT_EQ(window->windowTitle(), QString::fromLatin1(title));
        }
        // On the screen holding the pointer, no larger than its available area however much the content asks
        // for (where it lands, the window manager has the last word; the desktop tests look at that).
        const QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(window->screen(), screen);
        const QSize available = screen->availableGeometry().size();
        // boundedTo takes the smaller width and the smaller height, so equality means that both
        // fit. A window of 1300x700 on an available 1280x1024 would become 1280x700 and fail.
        EXPECT_EQ(window->size().boundedTo(available), window->size())
            << window->width() << "x" << window->height() << " in " << available.width() << "x" << available.height();
        EXPECT_FALSE(AppState::shared().isMenuPresented()) << "a window appearing closes the popup";
        // One instance: opening it again brings the same window back.
        ASSERT_TRUE(application.openWindow(id));
        EXPECT_EQ(application.openedWindow(id), window);
        window->close();
    }
    // Deferred deletions wait for an event loop, and the test body does not return to one. Sending
    // them by hand destroys windows that were closed with deleteLater while the application still
    // exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The desktop switches between light and dark while the program runs: the tray artwork follows.
TEST_F(ApplicationObjectTest, TheTrayIconFollowsAPaletteSwitch)
{
    // QIcon has no equality operator, so icons are compared by the pixels they render at 16x16.
    const auto pictureOf = [](const QIcon &icon) { return icon.pixmap(QSize(16, 16)).toImage(); };
    // If both schemes drew the same picture, the loop below would pass with an icon that never
    // changes.
    ASSERT_NE(pictureOf(Brindlex_MacApp::menuBarIcon(ColorScheme::light)),
              pictureOf(Brindlex_MacApp::menuBarIcon(ColorScheme::dark)));
    PaletteSwitch palette;
    // Going dark and then light makes at least the second step a real change, whichever scheme the
    // desktop had at the start.
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        palette.to(scheme);
        EXPECT_EQ(pictureOf(application.trayIcon()->icon()), pictureOf(Brindlex_MacApp::menuBarIcon(scheme)))
            << (scheme == ColorScheme::dark ? "dark" : "light");
    }
}

TEST_F(ApplicationObjectTest, EachRaisedOnboardingRequestOpensTheOneOnboardingWindowAndIsLowered)
{
    Mac_CheckerOnboardingCoordinator &coordinator = Mac_CheckerOnboardingCoordinator::shared();
    QWidget *first = nullptr;
    // A false request opens nothing; each true one opens (or fronts) the same single window.
    for (const bool raise : {false, true, true}) {
        SCOPED_TRACE(raise);
        // The application answers inside this call: the request is already lowered on the next
        // line, with no events processed between. That also lets the third turn raise it anew.
        coordinator.setShouldPresent(raise);
        EXPECT_FALSE(coordinator.shouldPresent());
        QWidget *window = application.openedWindow(Mac_RegularWindowID::checkerOnboarding);
        if (!raise) {
            EXPECT_EQ(window, nullptr);
            continue;
        }
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        if (!first)
            first = window;
        EXPECT_EQ(window, first);
    }
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ApplicationObjectTest, EachLibraryRequestGivesTheOpenLibraryWindowAFreshViewAndOpensNoneItself)
{
    AppState &state = AppState::shared();
    const Mac_RegularWindowID library = Mac_RegularWindowID::library;
    // The request is a counter, not a flag: adding one gives a new value every time, so nobody has
    // to reset it.
    state.setLibraryOpenRequest(state.libraryOpenRequest() + 1);
    EXPECT_EQ(application.openedWindow(library), nullptr) << "a request alone opens no window";

    ASSERT_TRUE(application.openWindow(library));
    QWidget *window = application.openedWindow(library);
    ASSERT_NE(window, nullptr);
    // A QPointer turns null when its object is destroyed, which lets the end of the test prove
    // that this view was deleted and not just hidden.
    const QPointer<Mac_LibraryView> first = window->findChild<Mac_LibraryView *>();
    ASSERT_TRUE(first);
    // Both settings are moved away from their starting values, so a view that was kept or copied
    // could not pass for a reset one below.
    first->viewModel().setSelectedScope(Mac_LibraryScope::all);
    first->viewModel().setSearchTerm(QStringLiteral("zebra"));

    // The second round shows that a view which is itself a replacement gets replaced too.
    for (int request = 0; request < 2; ++request) {
        SCOPED_TRACE(request);
        // These pointers serve only for comparing addresses. Once the counter moves the old view
        // is gone, and they must not be followed.
        const QList<Mac_LibraryView *> before = window->findChildren<Mac_LibraryView *>();
        state.setLibraryOpenRequest(state.libraryOpenRequest() + 1);
        EXPECT_EQ(application.openedWindow(library), window) << "the same window keeps its place";
        const QList<Mac_LibraryView *> views = window->findChildren<Mac_LibraryView *>();
        ASSERT_EQ(views.size(), 1) << "the old view is gone";
        EXPECT_FALSE(before.contains(views.first()));
        Mac_LibraryView *fresh = views.first();
        // The swap is checked at once, but the new view may become visible only after some events
        // have run, so this waits up to five seconds.
        EXPECT_TRUE(spinUntil([fresh] { return fresh->isVisible(); }, 5s)) << "the new view is shown";
        // It starts reset: the Saved scope and no search.
        EXPECT_EQ(fresh->viewModel().selectedScope(), Mac_LibraryScope::saved);
        EXPECT_TRUE(fresh->viewModel().searchTerm().isEmpty());
    }
    EXPECT_TRUE(first.isNull());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ApplicationObjectTest, ThePopupFollowsTheFlagAndEscapeLowersIt)
{
    Mac_MenuBarPopupWindow *popup = application.popupWindow();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->isVisible());
    // The popup follows within the setter, as the next line checks it without processing events.
    AppState::shared().setMenuPresented(true);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(application.menuBarContent()->width(), Mac_MainView::popupWidth);
    EXPECT_GE(application.menuBarContent()->height(), Mac_MainView::minimumPopupHeight);
    // The key press below is meant for an active window, and activation comes from the window
    // manager some time after showing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(popup));

    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_FALSE(AppState::shared().isMenuPresented());
    EXPECT_FALSE(popup->isVisible());

    // The toggle is static and works through the shared flag: the popup is hidden here, so the
    // first call shows it and the second hides it.
    Mac_AppDelegate::toggleMenuFromHotkey();
    EXPECT_TRUE(popup->isVisible());
    Mac_AppDelegate::toggleMenuFromHotkey();
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(ApplicationObjectTest, TheCameraHandsTheCaptureToTheImageWindowInMemoryAndACancelOpensNothing)
{
    // A marker text: each capture checks that it is still there, which shows that the picture did
    // not travel through the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's earlier text"));
    Mac_SectionActionsView &actions = *application.menuBarContent()->inputCard()->sectionActions();
    // A cancelled capture, then two regions, the second while the image window is open.
    QList<QByteArray> captures{QByteArray(), plainPng(Qt::red), plainPng(Qt::blue)};
    // Filled from inside the fake capture, the one moment at which the popup's state matters: a
    // popup still open would be in the picture.
    QList<bool> popupShownAtCapture;
    // The fake hands out one prepared result per call and holds references to locals of this test,
    // so it must not run after the test body ends. A fourth capture would find the list empty.
    actions.setScreenCapture([&]() -> QCoro::Task<QByteArray> {
        popupShownAtCapture.append(application.popupWindow()->isVisible());
        co_return captures.takeFirst();
    });
    // One full round: open the popup, click the camera and wait for the end. The click returns
    // with the capture still running, so the results are looked at only after isCapturing falls.
    const auto capture = [&] {
        AppState::shared().setMenuPresented(true);
        actions.cameraButton()->click();
        EXPECT_TRUE(actions.isCapturing());
        EXPECT_TRUE(spinUntil([&] { return !actions.isCapturing(); }, 20s));
        EXPECT_FALSE(application.popupWindow()->isVisible());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's earlier text"));
        EXPECT_FALSE(AppState::shared().updateImageForTranslate()) << "the request is taken or never raised";
    };
    // Reads the middle pixel of the 120x80 picture. Without a window, a view or an image it
    // returns an invalid colour, which equals neither red nor blue, so a missing picture fails the
    // comparison.
    const auto shownColour = [&]() -> QColor {
        QWidget *window = application.openedWindow(Mac_RegularWindowID::imageTranslate);
        const auto *view = window ? window->findChild<Mac_ImageTranslateView *>() : nullptr;
        return view && !view->image().isNull() ? view->image().pixelColor(60, 40) : QColor();
    };

    // The first prepared result is an empty byte array, which stands for a cancel.
    capture();
    EXPECT_EQ(application.openedWindow(Mac_RegularWindowID::imageTranslate), nullptr) << "a cancel opens nothing";

    capture();
    QWidget *window = application.openedWindow(Mac_RegularWindowID::imageTranslate);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(shownColour(), QColor(Qt::red));
    EXPECT_EQ(window->findChild<Mac_ImageTranslateView *>()->imageSize(), QSize(120, 80));

    capture();
    EXPECT_EQ(application.openedWindow(Mac_RegularWindowID::imageTranslate), window) << "the open window is reused";
    EXPECT_EQ(shownColour(), QColor(Qt::blue)) << "and shows the new capture";
    // Three entries also prove that each click ran the capture exactly once, the cancelled one
    // included.
    EXPECT_EQ(popupShownAtCapture, (QList<bool>{false, false, false})) << "the popup is gone before the capture";
    // The capture's recognition ends within the case, not in the next one.
    const auto *view = window->findChild<Mac_ImageTranslateView *>();
    EXPECT_TRUE(spinUntil([&] { return !view->inProgress(); }, 60s));
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
