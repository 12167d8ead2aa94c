/*
 * Opens, closes and minimises real windows under a running window manager, and checks the
 * application's activation policy and which window is active. The modifier installed on a widget
 * reports to the registry, so the tests show and close widgets and then look at the registry and
 * the policy. Window state is also read from the X server through xprop, because Qt's own view can
 * differ from the window manager's. Those changes arrive later, so they are polled for up to 30
 * seconds.
 */
#include "Quillbox/platform/application/ApplicationActivation.h"
#include "Quillbox/shell/Mac_RegularWindowSessionModifier.h"
#include "Quillbox/shell/RegularWindowRegistry.h"
#include "support/SpinUntil.h"

#include <QProcess>
#include <QRegularExpression>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using namespace std::chrono_literals;
using Policy = ApplicationActivation::Policy;

// Gives empty text when the tool cannot start or does not finish in 30 seconds. The callers then
// see no active window, or one that is not hidden.
QString xprop(const QStringList &arguments)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), arguments);
    return xprop.waitForFinished(30'000) ? QString::fromLatin1(xprop.readAll()) : QString();
}

// The window the window manager names active on the root window.
std::optional<WId> activeWindow()
{
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("window id # (0x[0-9a-f]+)"))
              .match(xprop({QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}));
    if (!match.hasMatch())
        return std::nullopt;
    // The captured text keeps its 0x prefix, which toULongLong accepts in base 16.
    bool ok = false;
    const WId id = match.captured(1).toULongLong(&ok, 16);
    return ok ? std::optional<WId>(id) : std::nullopt;
}

// Minimised as the window manager sees it.
bool isHidden(const QWidget &window)
{
    return xprop({QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("_NET_WM_STATE")})
        .contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
}

bool becomesActive(const QWidget &window)
{
    // An empty optional equals no window id, so a failed query just leads to another try until the
    // time is up.
    return test::spinUntil([&]() { return activeWindow() == window.winId() && window.isActiveWindow(); }, 30s);
}

class RegularWindowDesktopTest : public testing::Test
{
protected:
    RegularWindowDesktopTest()
    {
        for (QWidget *window : {&library, &settings}) {
            window->resize(320, 200);
            window->setWindowTitle(window == &library ? QStringLiteral("Library") : QStringLiteral("Settings"));
        }
        Mac_RegularWindowSessionModifier::install(&library, Mac_RegularWindowID::library, &registry);
        Mac_RegularWindowSessionModifier::install(&settings, Mac_RegularWindowID::settings, &registry);
    }

    // An opener shows the window, then asks for it in front.
    void open(QWidget &window, Mac_RegularWindowID id)
    {
        window.show();
        registry.bringRegularWindowToFront(id);
    }

    // Members are destroyed in reverse order: the widgets go while the registry they were
    // installed with exists, and the registry goes before the activation it points to.
    ApplicationActivation activation;
    RegularWindowRegistry registry{&activation};
    QWidget library;
    QWidget settings;
};

TEST_F(RegularWindowDesktopTest, ThePolicyFollowsTheOpenWindowsAndEachOpeningComesToTheFront)
{
    // The window manager maintains the active-window property, so without one the waits below
    // would run to their limit.
    ASSERT_TRUE(qEnvironmentVariableIsSet("QUILLBOX_WINDOW_MANAGER")) << "runs under the window manager";
    EXPECT_EQ(activation.activationPolicy(), Policy::Accessory);

    open(library, Mac_RegularWindowID::library);
    // Checked without waiting, so the policy has to change within the opening itself.
    EXPECT_EQ(activation.activationPolicy(), Policy::Regular);
    ASSERT_TRUE(becomesActive(library));
    open(settings, Mac_RegularWindowID::settings);
    ASSERT_TRUE(becomesActive(settings));
    EXPECT_EQ(registry.registeredWindow(Mac_RegularWindowID::settings), settings.windowHandle());

    settings.close();
    EXPECT_EQ(activation.activationPolicy(), Policy::Regular) << "the library is still open";
    library.close();
    EXPECT_EQ(activation.activationPolicy(), Policy::Accessory);
    EXPECT_TRUE(registry.openRegularWindows().isEmpty());
    EXPECT_EQ(registry.registeredWindow(Mac_RegularWindowID::library), nullptr);
}

TEST_F(RegularWindowDesktopTest, AMinimisedWindowOpenedAgainComesBackActive)
{
    open(settings, Mac_RegularWindowID::settings);
    ASSERT_TRUE(becomesActive(settings));
    open(library, Mac_RegularWindowID::library);
    ASSERT_TRUE(becomesActive(library));

    // The user minimises the library, and the settings window takes the focus.
    library.showMinimized();
    ASSERT_TRUE(test::spinUntil([&]() { return isHidden(library); }, 30s));
    // Minimising opens and closes nothing.
    EXPECT_EQ(registry.openRegularWindows().size(), 2);

    // The window is not shown again first, so the request alone has to restore it from its
    // minimised state.
    registry.bringRegularWindowToFront(Mac_RegularWindowID::library);
    ASSERT_TRUE(becomesActive(library));
    EXPECT_FALSE(isHidden(library));
    EXPECT_TRUE(registry.pendingFrontRequests().isEmpty());
}

} // namespace
} // namespace quillbox
