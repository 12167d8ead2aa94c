/*
 * Checks the Hotkeys panel against a Wayland desktop portal under the test's control, and against
 * a session that offers no global shortcuts. Each case chains hot keys, a service over them and a
 * settings view over the service, and registers the default combination before the view opens. In
 * the first case the key shown comes back from the desktop through the portal, so its text may
 * differ from the combination that was asked for. The second has nothing to record and checks the
 * hint the row gives instead.
 */
#include "Quillbox/design/Appearance.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/platform/hotkey/PortalGlobalHotKeys.h"
#include "Quillbox/platform/hotkey/X11GlobalHotKeys.h"
#include "Quillbox/settings/Mac_SettingsGeneralPanel.h"
#include "Quillbox/settings/Mac_SettingsHotkeysPanel.h"
#include "Quillbox/settings/Mac_SettingsView.h"
#include "Quillbox/shell/HotkeyCombo.h"
#include "Quillbox/shell/Mac_GlobalHotkeyService.h"
#include "settings/SettingsScreenshot.h"
#include "settings/SharedCheckerStoresReset.h"
#include "support/FakeCloudAuth.h"
#include "support/SpinUntil.h"
#include "support/TestPortalControl.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

// The Hotkeys panel over the hot keys of the Wayland test session's two kinds of desktop: one whose portal
// offers global shortcuts (KDE Plasma, GNOME 48 and later) and one whose portal offers none (GNOME 43 to 47).

namespace quillbox {
namespace {

using test::spinUntil;
namespace portal = test::TestPortalControl;

class HotkeysPanelWaylandTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here leaves out the case body, while TearDown still runs.
        if (!qEnvironmentVariableIsSet("QUILLBOX_TEST_PORTAL"))
            GTEST_SKIP() << "needs the Wayland session's portal backend";
        UserDefaults::standard().remove(QString::fromLatin1(Mac_SettingsHotkeysPanel::hotkeyStorage));
        Appearance::setForcedColorScheme(ColorScheme::light);
    }
    void TearDown() override { Appearance::setForcedColorScheme(std::nullopt); }

    // The settings view over the service, as the program opens it.
    static std::unique_ptr<Mac_SettingsView> openView(Mac_GlobalHotkeyService &service)
    {
        auto view = std::make_unique<Mac_SettingsView>(Mac_SettingsView::Options{.hotkeys = &service});
        view->resize(720, 560);
        view->show();
        return view;
    }

    static std::optional<portal::BoundShortcut> bound()
    {
        // Anything but exactly one shortcut gives no value. A recorded combination bound beside
        // the old one, two in all, would therefore never satisfy the waits below.
        const QList<portal::BoundShortcut> shortcuts = portal::shortcuts();
        return shortcuts.size() == 1 ? std::optional(shortcuts.constFirst()) : std::nullopt;
    }

    test::FakeCloudAuth auth;
    test::SharedCheckerStoresReset checkerStores;
};

TEST_F(HotkeysPanelWaylandTest, ThePanelShowsTheDesktopsKeyAndARecordedCombinationIsBoundAnew)
{
    ASSERT_TRUE(portal::setGlobalShortcutsOffered(true));
    // Clears what an earlier case bound; bound() needs the portal's list to hold one shortcut.
    ASSERT_TRUE(portal::reset());
    // The service uses the hot keys and the view uses the service, so the order of declaration
    // counts: the view is destroyed first and the hot keys last.
    PortalGlobalHotKeys hotKeys;
    Mac_GlobalHotkeyService service(&hotKeys);
    QObject::connect(&service, &Mac_GlobalHotkeyService::hotkeyPressed, [] {});
    service.installHandlerIfNeeded();
    service.registerHotkey(HotkeyCombo::defaultCombo());
    const auto view = openView(service);
    auto *general = qobject_cast<Mac_SettingsGeneralPanel *>(view->selectedPanel());
    ASSERT_TRUE(general);
    Mac_SettingsHotkeysPanel &panel = *general->hotkeysPanel();
    // The view was opened without waiting for the portal, so the binding is awaited here.
    // ALT+SHIFT+t is the default combination as the portal spells it.
    ASSERT_TRUE(spinUntil([] { return bound() && bound()->preferredTrigger == QStringLiteral("ALT+SHIFT+t"); }));

    // The user gives it another key in the desktop's settings.
    ASSERT_EQ(portal::setTriggerDescription(QStringLiteral("hotkey-1"), QStringLiteral("Ctrl+Alt+Q")), 1);
    ASSERT_TRUE(spinUntil([&] { return panel.shortcutText() == QStringLiteral("Ctrl+Alt+Q"); }))
        << panel.shortcutText().toStdString();
    test::saveSettingsScreenshot(*view, QStringLiteral("hotkey-wayland-portal"), ColorScheme::light);

    // A combination recorded here is bound anew in the same portal session; the desktop keeps the key its
    // user chose, and the panel goes on showing that one.
    const QString session = bound()->session;
    panel.startRecording();
    ASSERT_TRUE(panel.isRecordingHotkey());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::sendEvent(&panel, &press);
    // sendEvent delivers the key press before it returns, so the end of the recording needs no
    // wait; the new binding goes through the portal and does.
    ASSERT_FALSE(panel.isRecordingHotkey());
    ASSERT_TRUE(spinUntil([] { return bound() && bound()->preferredTrigger == QStringLiteral("CTRL+ALT+k"); }));
    EXPECT_EQ(bound()->session, session);
    EXPECT_EQ(bound()->description, QStringLiteral("Open Quillbox"));
    // The recorded combination is stored as key code and modifiers, 40 for K and 6144 for control
    // with option, although the row goes on showing the desktop's Ctrl+Alt+Q.
    EXPECT_EQ(UserDefaults::standard().stringValue(QString::fromLatin1(Mac_SettingsHotkeysPanel::hotkeyStorage)),
              QStringLiteral("40:6144"));
    EXPECT_TRUE(spinUntil([&] { return panel.shortcutText() == QStringLiteral("Ctrl+Alt+Q"); }))
        << panel.shortcutText().toStdString();
}

TEST_F(HotkeysPanelWaylandTest, WithoutTheDesktopsShortcutsThePanelSaysHowToBindTheCommand)
{
    // The kind of session is passed in, so the case does not depend on what the running portal
    // offers.
    X11GlobalHotKeys hotKeys(X11GlobalHotKeys::Session::WaylandWithoutGlobalShortcuts);
    Mac_GlobalHotkeyService service(&hotKeys);
    QObject::connect(&service, &Mac_GlobalHotkeyService::hotkeyPressed, [] {});
    service.installHandlerIfNeeded();
    service.registerHotkey(HotkeyCombo::defaultCombo());
    const auto view = openView(service);
    auto *general = qobject_cast<Mac_SettingsGeneralPanel *>(view->selectedPanel());
    ASSERT_TRUE(general);
    EXPECT_EQ(general->hotkeysPanel()->rowSubtitle(),
              QStringLiteral("This desktop does not let programs own a key: a shortcut bound to the command "
                             "quillbox in its keyboard settings opens the popup."));
    EXPECT_TRUE(general->hotkeysPanel()->shortcutText().isEmpty()) << "a recorder is offered";
    test::saveSettingsScreenshot(*view, QStringLiteral("hotkey-wayland-no-global-shortcuts"), ColorScheme::light);
}

} // namespace
} // namespace quillbox
