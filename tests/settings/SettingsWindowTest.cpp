/*
 * Checks the Settings window piece by piece, then as a whole: the sidebar, the hot key recorder,
 * the general, account and support panels, the updater's dialog, single rows and switches, and at
 * last the complete view. Fixtures build a widget on fakes or on stores in the test folder, drive
 * it by clicks, keys or direct calls, and read back both the widget and what it wrote.
 * UserDefaults::standard(), the autostart file and the shared cloud objects outlive a case, so
 * fixtures clear or set them before a panel is made. Results that arrive through the event loop
 * are waited for with spinUntil or spinOnce.
 */
#include "Quillbox/checker/model/Mac_CheckerSettingsStore.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/platform/bundle/InfoDictionary.h"
#include "Quillbox/platform/cloud/EmbeddedCloudAuth.h"
#include "Quillbox/platform/cloud/EmbeddedCloudDocuments.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/platform/loginitem/LoginItem.h"
#include "Quillbox/settings/Mac_SettingsAccountPanel.h"
#include "Quillbox/settings/Mac_SettingsGeneralPanel.h"
#include "Quillbox/settings/Mac_SettingsHotkeysPanel.h"
#include "Quillbox/settings/Mac_SettingsRow.h"
#include "Quillbox/settings/Mac_SettingsSection.h"
#include "Quillbox/settings/Mac_SettingsSidebar.h"
#include "Quillbox/settings/Mac_SettingsSupportPanel.h"
#include "Quillbox/settings/Mac_SettingsView.h"
#include "Quillbox/settings/Mac_SignInOptionsView.h"
#include "Quillbox/settings/Mac_UpdaterController.h"
#include "Quillbox/settings/SettingsAlert.h"
#include "Quillbox/settings/SettingsSwitch.h"
#include "Quillbox/shell/Mac_GlobalHotkeyService.h"
#include "Quillbox/store/AccountDeletion.h"
#include "Quillbox/store/AuthenticationViewModel.h"
#include "Quillbox/store/CloudUserArea.h"
#include "settings/SharedCheckerStoresReset.h"
#include "support/CloudAwait.h"
#include "support/FakeCloudAuth.h"
#include "support/FakeGlobalHotKeys.h"
#include "support/FaultInjectingCloudDocuments.h"
#include "support/LoopbackGateway.h"
#include "support/MemoryKeychain.h"
#include "support/PaletteSwitch.h"
#include "support/RecordingURLOpener.h"
#include "support/SpinUntil.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace quillbox {
namespace {

using namespace std::chrono_literals;
using Item = Mac_SettingsSidebar::Item;

// --- Sidebar ---------------------------------------------------------------------------------

class SettingsSidebarTest : public testing::Test
{
protected:
    // The order of these members matters: the checker store is built on auth and the sidebar keeps
    // a pointer to the store, so each is made after what it uses and destroyed before it.
    test::FakeCloudAuth auth;
    Mac_CheckerSettingsStore checker{auth, CloudDocuments::shared(), UserDefaults::standard()};
    Mac_SettingsSidebar sidebar{{.version = QStringLiteral("2.3.1"), .checkerSettings = &checker}};
};

// Each case puts the sidebar at a starting page, clicks the middle of one row and reads section
// and sub-page. A click on the Assistant's section row goes back to its general page, so
// (writingAssistant, library) becomes (writingAssistant, general), while a click on another
// section leaves the sub-page remembered: rules is still there after Support.
TEST_F(SettingsSidebarTest, ChoosingARowSetsTheSectionAndTheSubPage)
{
    struct Case {
        const char *name;
        Mac_SettingsSection startSection;
        Mac_AssistantSection startSub;
        Item clicked;
        Mac_SettingsSection section;
        Mac_AssistantSection sub;
    };
    using S = Mac_SettingsSection;
    using A = Mac_AssistantSection;
    const Case cases[] = {
        {"Assistant from Library", S::writingAssistant, A::library, S::writingAssistant, S::writingAssistant,
         A::general},
        {"Library from Account", S::account, A::general, A::library, S::writingAssistant, A::library},
        {"Support keeps the sub-page", S::writingAssistant, A::rules, S::support, S::support, A::rules},
    };
    // The Library row takes clicks only while checking is on, so the second case depends on this.
    checker.setIsEnabled(true);
    // No layout sizes the sidebar here, so it gets its size by hand before its row rectangles
    // serve as click targets.
    sidebar.resize(180, 560);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sidebar.setSelection(c.startSection, c.startSub);
        QTest::mouseClick(&sidebar, Qt::LeftButton, {}, sidebar.rowRect(c.clicked).center());
        EXPECT_EQ(sidebar.selection(), c.section);
        EXPECT_EQ(sidebar.writingSub(), c.sub);
    }
}

// Switching checking off must move the sidebar away from a page that is no longer open, and must
// close all three ways to it tried here: the selection itself, a direct call and the mouse.
TEST_F(SettingsSidebarTest, WithCheckingOffTheCheckerSubPagesAreInertAndLeftForGeneral)
{
    sidebar.resize(180, 560);
    sidebar.show();
    sidebar.setSelection(Mac_SettingsSection::writingAssistant, Mac_AssistantSection::rules);
    checker.setIsEnabled(false);

    EXPECT_EQ(sidebar.selection(), Mac_SettingsSection::writingAssistant);
    EXPECT_EQ(sidebar.writingSub(), Mac_AssistantSection::general);
    EXPECT_TRUE(sidebar.isDisabled(Mac_AssistantSection::rules));
    EXPECT_TRUE(sidebar.isDisabled(Mac_AssistantSection::library));
    EXPECT_FALSE(sidebar.isDisabled(Mac_AssistantSection::general));

    // A call for a greyed-out sub-page is ignored rather than refused loudly: the selection stays
    // at general.
    sidebar.selectAssistantSection(Mac_AssistantSection::library);
    EXPECT_EQ(sidebar.writingSub(), Mac_AssistantSection::general);
    QTest::mouseMove(&sidebar, sidebar.rowRect(Mac_AssistantSection::library).center());
    EXPECT_EQ(sidebar.hovered(), std::nullopt);
    // The second move shows that mouse moves do reach the sidebar, so the empty hover over Library
    // comes from that row being inert and not from a lost event.
    QTest::mouseMove(&sidebar, sidebar.rowRect(Mac_SettingsSection::support).center());
    EXPECT_EQ(sidebar.hovered(), std::optional<Item>(Mac_SettingsSection::support));

    // Elsewhere, the remembered sub-page is reset too; switching back on changes nothing.
    checker.setIsEnabled(true);
    // Checking has to be on again before this line, since library could not be the remembered
    // sub-page otherwise.
    sidebar.setSelection(Mac_SettingsSection::account, Mac_AssistantSection::library);
    checker.setIsEnabled(false);
    EXPECT_EQ(sidebar.selection(), Mac_SettingsSection::account);
    EXPECT_EQ(sidebar.writingSub(), Mac_AssistantSection::general);
    checker.setIsEnabled(true);
    EXPECT_EQ(sidebar.writingSub(), Mac_AssistantSection::general);
}

// The keyboard's row is tracked apart from the page shown, because the Assistant's section row and
// its General row show the same page. One Down between them changes keyboardItem() but neither
// section nor sub-page, so each step states all three.
TEST_F(SettingsSidebarTest, TheArrowsWalkTheRowsShowingEachPageAndSkipTheGreyedOutOnes)
{
    using S = Mac_SettingsSection;
    using A = Mac_AssistantSection;
    // What the sidebar must report after the key: the page as section and sub, and in keyboard the
    // row the arrows stand on.
    struct Step {
        Qt::Key key;
        Mac_SettingsSection section;
        Mac_AssistantSection sub;
        Item keyboard;
    };
    struct Case {
        const char *name;
        bool checking;
        QList<Step> steps;
    };
    // Up on the first row and Down on the last one stay where they are. With checking on, Library
    // is followed by Account with library still remembered; with checking off, Down from the
    // Assistant's General row jumps over two greyed-out rows to Account, and Up comes back over
    // them to General.
    const Case cases[] = {
        {"checking on",
         true,
         {{Qt::Key_Up, S::general, A::general, S::general},
          {Qt::Key_Down, S::writingAssistant, A::general, S::writingAssistant},
          {Qt::Key_Down, S::writingAssistant, A::general, A::general},
          {Qt::Key_Down, S::writingAssistant, A::rules, A::rules},
          {Qt::Key_Down, S::writingAssistant, A::library, A::library},
          {Qt::Key_Down, S::account, A::library, S::account},
          {Qt::Key_Down, S::support, A::library, S::support},
          {Qt::Key_Down, S::support, A::library, S::support},
          {Qt::Key_Up, S::account, A::library, S::account}}},
        {"checking off",
         false,
         {{Qt::Key_Down, S::writingAssistant, A::general, S::writingAssistant},
          {Qt::Key_Down, S::writingAssistant, A::general, A::general},
          {Qt::Key_Down, S::account, A::general, S::account},
          {Qt::Key_Up, S::writingAssistant, A::general, A::general}}},
    };
    sidebar.resize(180, 560);
    sidebar.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        checker.setIsEnabled(c.checking);
        // The second case would otherwise start at Account, where the first one ends.
        sidebar.setSelection(S::general, A::general);
        sidebar.activateWindow();
        sidebar.setFocus();
        // Window activation is answered by the desktop through the event loop, so focus is waited
        // for before any key is sent.
        ASSERT_TRUE(test::spinUntil([&] { return sidebar.hasFocus(); }));
        QList<std::pair<Mac_SettingsSection, Mac_AssistantSection>> told;
        const QMetaObject::Connection watch
            = QObject::connect(&sidebar, &Mac_SettingsSidebar::selectionChanged,
                               [&](Mac_SettingsSection section, Mac_AssistantSection sub) {
                                   told.append({section, sub});
                               });
        for (const Step &step : c.steps) {
            QTest::keyClick(&sidebar, step.key);
            EXPECT_EQ(sidebar.selection(), step.section);
            EXPECT_EQ(sidebar.writingSub(), step.sub);
            EXPECT_EQ(sidebar.keyboardItem(), step.keyboard);
        }
        // The slot writes to a list that lives for one round of the loop, so the connection has to
        // end before the list does; the sidebar goes on to the next case.
        QObject::disconnect(watch);
        EXPECT_FALSE(told.isEmpty()) << "the view is told of each page";
    }
}

TEST_F(SettingsSidebarTest, AScreenReaderFindsTheColumnAsANamedPageTabList)
{
    // Qt keeps the interface in its own cache and owns it, so the tests use the pointer without
    // deleting it.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&sidebar);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::PageTabList);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Settings sections"));
    EXPECT_TRUE(list->state().focusable);
}

// Each row is a page tab of its own: named by its title, selected while its page shows, focused
// while the keyboard is on it, unavailable while greyed out, and its press shows its page.
TEST_F(SettingsSidebarTest, AScreenReaderHearsEachRowAsAPageTab)
{
    sidebar.resize(180, 560);
    sidebar.show();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&sidebar);
    ASSERT_TRUE(list);
    const QList<Mac_SettingsSidebar::Item> items = Mac_SettingsSidebar::allItems();
    ASSERT_EQ(list->childCount(), items.size());
    // Children of the list stand in the order of allItems(), so an item's place there is also its
    // child index; the count checked just before makes that mapping valid.
    const auto tab = [&](const Mac_SettingsSidebar::Item &item) { return list->child(int(items.indexOf(item))); };
    QStringList names;
    for (int index = 0; index < list->childCount(); ++index) {
        QAccessibleInterface *row = list->child(index);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->role(), QAccessible::PageTab);
        EXPECT_EQ(row->parent(), list);
        EXPECT_EQ(list->indexOfChild(row), index);
        EXPECT_EQ(row->state().selected, index == 0) << "General shows first";
        const QRect rect = row->rect();
        // Both rect() and childAt() work in screen coordinates, so the middle of a row's rectangle
        // must lead back to the same row. This is how a screen reader finds the row under the
        // pointer.
        EXPECT_EQ(list->childAt(rect.center().x(), rect.center().y()), row);
        names << row->text(QAccessible::Name);
    }
    EXPECT_EQ(names,
              (QStringList{"General", "Assistant", "Assistant: General", "Assistant: Custom rules",
                           "Assistant: Library", "Account", "Support"}));

    // A press through the interface, as a screen reader makes it.
    QAccessibleInterface *account = tab(Mac_SettingsSection::account);
    // Checked first because the interface is optional in Qt and a null one would crash on the next
    // line.
    ASSERT_TRUE(account->actionInterface());
    account->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(sidebar.selection(), Mac_SettingsSection::account);
    EXPECT_TRUE(account->state().selected);

    // The keyboard's row is the focused one, and only while the sidebar has the keyboard.
    EXPECT_FALSE(account->state().focused);
    // Account is selected by now, yet nothing is focused: selection follows the page, focus
    // follows the keyboard.
    EXPECT_EQ(list->focusChild(), nullptr);
    sidebar.activateWindow();
    sidebar.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::spinUntil([&] { return sidebar.hasFocus(); }));
    EXPECT_TRUE(account->state().focused);
    EXPECT_EQ(list->focusChild(), account);

    checker.setIsEnabled(false);
    QAccessibleInterface *rules = tab(Mac_AssistantSection::rules);
    EXPECT_TRUE(rules->state().disabled) << "a greyed-out row is unavailable";
    EXPECT_FALSE(rules->state().focusable);
    // A greyed-out row still has an action interface but offers no action in it, so there is
    // nothing for a screen reader to press.
    EXPECT_TRUE(rules->actionInterface()->actionNames().isEmpty());
}

// The version is the 2.3.1 that the fixture hands to the sidebar, while the year is taken from the
// clock and so must not be written into the expected text.
TEST_F(SettingsSidebarTest, TheFooterShowsTheVersionAndTheYear)
{
    EXPECT_EQ(sidebar.footerLines(),
              QStringList(
                  {QStringLiteral("Version 2.3.1"), QStringLiteral("© %1 Quillbox").arg(QDate::currentDate().year())}));
    // A bundle without a short version string shows 1.0.
    EXPECT_EQ(
        InfoDictionary::fromFile(test::TestEnvironment::root() + QStringLiteral("/none.json")).shortVersionString(),
        QStringLiteral("1.0"));
}

// --- Hot keys --------------------------------------------------------------------------------

void press(QWidget &target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The event goes straight to the widget, so neither focus nor an active window is needed, and
    // it is handled before sendEvent returns. sendEvent does not take ownership, which is why the
    // event may live on the stack.
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&target, &event);
}

// Sets the panel up as it is in use: nothing stored, a service with a listener for presses, and
// the default combination registered. The tests then compare three things after each action,
// namely the stored string, the pairs held by the fake and the texts on the panel.
class SettingsHotkeysPanelTest : public testing::Test
{
protected:
    SettingsHotkeysPanelTest()
    {
        // Defaults are shared by the whole process, so a combination stored by an earlier case
        // would otherwise be read here. The panel is already built at this point, being a member,
        // but the tests that read the store rely on it being empty.
        UserDefaults::standard().remove(QString::fromLatin1(Mac_SettingsHotkeysPanel::hotkeyStorage));
        // The empty slot counts as a press handler. Without a connection the service registers
        // nothing, as WithoutAPressHandlerNothingIsRegistered shows, and every check of
        // registered() below would see an empty list.
        QObject::connect(&service, &Mac_GlobalHotkeyService::hotkeyPressed, []() {});
        service.installHandlerIfNeeded();
        service.registerHotkey(HotkeyCombo::defaultCombo());
        panel->resize(540, 120);
        panel->show();
    }

    QString stored() const
    {
        return UserDefaults::standard().stringValue(QString::fromLatin1(Mac_SettingsHotkeysPanel::hotkeyStorage));
    }
    std::vector<std::pair<quint32, quint32>> registered() const
    {
        // Drops the reference of each registration and keeps the pair of key code and modifiers,
        // which is what the tests can predict.
        std::vector<std::pair<quint32, quint32>> keys;
        for (const auto &[ref, key] : hotKeys.registered)
            keys.push_back(key);
        return keys;
    }

    test::FakeGlobalHotKeys hotKeys;
    Mac_GlobalHotkeyService service{&hotKeys};
    // Made last and so destroyed first: a panel that goes away while recording registers its
    // combination again, and needs a living service for that.
    std::unique_ptr<Mac_SettingsHotkeysPanel> panel = std::make_unique<Mac_SettingsHotkeysPanel>(&service);
    // The pair behind Alt+Shift+T. The modifiers add up as bits: 0xA00 is 2560, which is 2048 for
    // Alt, as in "96:2048" for Alt+F5, and 512 for Shift.
    const std::vector<std::pair<quint32, quint32>> defaultKey{{17, 0xA00}};
};

TEST_F(SettingsHotkeysPanelTest, AbsentFromTheDefaultsTheDefaultCombinationIsShown)
{
    EXPECT_EQ(panel->shortcutText(), QStringLiteral("Alt+Shift+T"));
    EXPECT_EQ(panel->rowSubtitle(), QString());
    // Text that cannot be parsed must count as nothing stored. A new panel is made for the check,
    // so the value is in place before the panel first reads it.
    UserDefaults::standard().setValue(QString::fromLatin1(Mac_SettingsHotkeysPanel::hotkeyStorage), "nonsense");
    EXPECT_EQ(Mac_SettingsHotkeysPanel(&service).shortcutText(), QStringLiteral("Alt+Shift+T"));
}

// Runs several recordings on one panel, so each case after the first also replaces the combination
// recorded before it. A key with a modifier ends recording, and the result must agree in the
// store, in the registrations and on the screen.
TEST_F(SettingsHotkeysPanelTest, RecordingStoresAndRegistersACombinationWithAModifier)
{
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *stored;
        const char *shown;
    };
    // The stored form is key code, colon, modifiers. K is 40 throughout, and Ctrl+Alt gives 4096 +
    // 2048 = 6144, hence "40:6144". The Meta modifier appears as Super in the shown text, and the
    // shown order of modifiers is the panel's own, not the order pressed.
    const Case cases[] = {
        {"command-shift-K", Qt::Key_K, Qt::MetaModifier | Qt::ShiftModifier, "40:768", "Shift+Super+K"},
        {"control-option-K", Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, "40:6144", "Ctrl+Alt+K"},
        {"option-F5", Qt::Key_F5, Qt::AltModifier, "96:2048", "Alt+F5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        panel->toggleRecording();
        ASSERT_TRUE(panel->isRecordingHotkey());
        EXPECT_TRUE(hotKeys.registered.empty()) << "the old combination is off while recording";
        EXPECT_EQ(panel->shortcutText(), QStringLiteral("Press keys..."));
        EXPECT_EQ(panel->rowSubtitle(), QStringLiteral("Press a shortcut with Super, Alt, or Ctrl. Esc cancels."));

        // Pressing a real combination begins with the modifier's own key event, so recording has
        // to survive that one and wait for the key that follows.
        press(*panel, Qt::Key_Control, Qt::ControlModifier);
        EXPECT_TRUE(panel->isRecordingHotkey()) << "a modifier alone is no combination";
        press(*panel, c.key, c.modifiers);

        EXPECT_FALSE(panel->isRecordingHotkey());
        EXPECT_EQ(stored(), QString::fromLatin1(c.stored));
        // The expected pair is read out of the expected string, so "40:768" must come back as key
        // 40 with modifiers 768. The result is dereferenced unchecked, so a new case needs a
        // string that parses.
        const HotkeyCombo combo = *parseHotkeyCombo(QString::fromLatin1(c.stored));
        EXPECT_EQ(registered(), (std::vector<std::pair<quint32, quint32>>{{combo.keyCode, combo.modifiers}}));
        EXPECT_EQ(panel->shortcutText(), QString::fromUtf8(c.shown));
    }
}

// Shift alone does not count as a modifier, since Shift+K is ordinary typing. A refused key leaves
// recording on, explains itself in the subtitle, and touches neither the store nor the
// registrations.
TEST_F(SettingsHotkeysPanelTest, ACombinationWithoutSuperAltOrCtrlIsRefused)
{
    panel->startRecording();
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        press(*panel, Qt::Key_K, modifiers);
        EXPECT_TRUE(panel->isRecordingHotkey());
        EXPECT_EQ(panel->rowSubtitle(), QStringLiteral("Add Super, Alt, or Ctrl."));
        EXPECT_FALSE(UserDefaults::standard().contains(QString::fromLatin1(Mac_SettingsHotkeysPanel::hotkeyStorage)));
        EXPECT_TRUE(hotKeys.registered.empty());
    }

    // Escape ends recording and brings the stored one back; the error stays until the next recording.
    press(*panel, Qt::Key_Escape, Qt::ControlModifier);
    // Ctrl is held with Escape here, which by its modifier would pass as a combination. Escape
    // therefore has to be recognised as the cancel key before the modifiers are looked at.
    EXPECT_FALSE(panel->isRecordingHotkey());
    EXPECT_EQ(registered(), defaultKey);
    EXPECT_FALSE(UserDefaults::standard().contains(QString::fromLatin1(Mac_SettingsHotkeysPanel::hotkeyStorage)));
    EXPECT_EQ(panel->rowSubtitle(), QStringLiteral("Add Super, Alt, or Ctrl."));
    panel->startRecording();
    EXPECT_EQ(panel->hotkeyRecordError(), std::nullopt);
}

// Recording takes the old combination out of the service, so each way of leaving it without a new
// one must put it back: toggling again, hiding the panel and destroying it. A way that missed this
// would leave the user without a working hot key.
TEST_F(SettingsHotkeysPanelTest, CancellingOrClosingDuringRecordingRegistersTheStoredCombinationAgain)
{
    panel->toggleRecording();
    panel->toggleRecording();
    EXPECT_FALSE(panel->isRecordingHotkey());
    EXPECT_EQ(registered(), defaultKey);

    panel->startRecording();
    panel->hide();
    EXPECT_FALSE(panel->isRecordingHotkey());
    EXPECT_EQ(registered(), defaultKey);

    panel->show();
    panel->startRecording();
    panel.reset();
    // Readable after the panel is gone because the fake and the service belong to the fixture.
    EXPECT_EQ(registered(), defaultKey);
}

TEST_F(SettingsHotkeysPanelTest, WithoutAPressHandlerNothingIsRegistered)
{
    Mac_GlobalHotkeyService bare(&hotKeys);
    Mac_SettingsHotkeysPanel unhandled(&bare);
    unhandled.show();
    // The fixture's own service has put the default combination into the same fake, so it is
    // cleared; whatever appears afterwards would come from the service without a handler.
    hotKeys.registered.clear();
    unhandled.startRecording();
    press(unhandled, Qt::Key_K, Qt::ControlModifier);
    // The choice is stored although nothing is registered: 40 for K and 4096 for Ctrl.
    EXPECT_EQ(stored(), QStringLiteral("40:4096"));
    EXPECT_TRUE(hotKeys.registered.empty());
}

// --- General panel ---------------------------------------------------------------------------

class SettingsGeneralPanelTest : public testing::Test
{
protected:
    // The switch takes its state from the autostart entry, so a file left by another case would
    // make it start switched on. Removing a file that does not exist only returns false.
    SettingsGeneralPanelTest() { QFile::remove(LoginItem::autostartPath()); }

    test::FakeGlobalHotKeys hotKeys;
    Mac_GlobalHotkeyService service{&hotKeys};
};

// The file on disk is the setting itself: each click is checked against it as well as against the
// switch, so a switch that only changes its looks fails.
TEST_F(SettingsGeneralPanelTest, TheLaunchAtLoginSwitchWritesAndRemovesTheAutostartEntry)
{
    Mac_SettingsGeneralPanel panel({.hotkeys = &service});
    panel.show();
    SettingsSwitch *toggle = panel.launchAtLoginToggle();
    EXPECT_FALSE(toggle->isChecked());

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(LoginItem::autostartPath()));
    EXPECT_TRUE(panel.launchAtLoginEnabled());
    EXPECT_TRUE(toggle->isChecked());

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(LoginItem::autostartPath()));
    EXPECT_FALSE(toggle->isChecked());
}

TEST_F(SettingsGeneralPanelTest, ARefusedLoginItemLeavesTheSwitchOff)
{
    // An ordinary file stands where the entry's folder should be. No path can exist below a file,
    // so writing the entry fails whatever the user's permissions are.
    const QString blocked = test::TestEnvironment::root() + QStringLiteral("/not-a-folder");
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Mac_SettingsGeneralPanel panel(
        {.loginItem = LoginItem({.autostartEntry = blocked + QStringLiteral("/quillbox.desktop")}),
         .hotkeys = &service});
    panel.show();
    QTest::mouseClick(panel.launchAtLoginToggle(), Qt::LeftButton);
    // The click turns the switch on at first, so being off here means the panel took it back after
    // the failed write.
    EXPECT_FALSE(panel.launchAtLoginToggle()->isChecked());
}

TEST_F(SettingsGeneralPanelTest, TheSaveSwitchFollowsTheSignInAndWritesTheSetting)
{
    // Stored as on beforehand, so the single click below has to write false.
    UserDefaults::standard().setValue(QString::fromLatin1(Mac_SettingsGeneralPanel::saveAfterSearchKey), true);
    Mac_SettingsGeneralPanel panel({.isSignedIn = false, .hotkeys = &service});
    panel.show();
    SettingsSwitch *save = panel.saveAfterTranslationToggle();
    EXPECT_TRUE(save->isChecked()) << "shown with its value while it cannot be changed";
    EXPECT_FALSE(save->isEnabled());

    panel.setSignedIn(true);
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    // Asked with true as the fallback, so that only a false really written can pass; a missing
    // value would read as true.
    EXPECT_FALSE(
        UserDefaults::standard().boolValue(QString::fromLatin1(Mac_SettingsGeneralPanel::saveAfterSearchKey), true));

    const QList<Mac_SettingsRow *> rows = panel.findChildren<Mac_SettingsRow *>();
    const auto saveRow = std::find_if(rows.begin(), rows.end(), [](Mac_SettingsRow *row) {
        return row->title() == QStringLiteral("Immediately save after translation");
    });
    // Has to stop the test here, because the end iterator must not be dereferenced on the next
    // line.
    ASSERT_NE(saveRow, rows.end());
    EXPECT_EQ((*saveRow)->subtitle(), QStringLiteral("no more than 4 words in sentence"));
}

// --- Updater ---------------------------------------------------------------------------------

const QByteArray newerFeed = R"(<rss><channel><item><title>Version 9.0</title><version>9.0</version>
    <description><![CDATA[<p>Everything is <b>faster</b>.</p>]]></description>
    <link>https://quillbox.example/releases/9.0</link>
    <enclosure url="https://quillbox.example/quillbox-9.0.tar.gz"/></item></channel></rss>)";
// Carries the same 1.5 that the tests give as the current version, and no title, notes or link, so
// an up-to-date answer must not depend on those.
const QByteArray sameFeed = R"(<rss><channel><item><version>1.5</version></item></channel></rss>)";

class UpdaterControllerTest : public testing::Test
{
protected:
    // Starts one check and returns the dialog that holds its result. The signal is connected
    // before the check starts so that it cannot be missed, and the dialog is asked for again at
    // the end because the one seen while checking need not be the one with the answer.
    SettingsAlert *checkWith(Mac_UpdaterController &updater)
    {
        int finished = 0;
        QObject::connect(&updater, &Mac_UpdaterController::checkFinished, [&]() { ++finished; });
        updater.checkForUpdates();
        EXPECT_EQ(updater.dialog()->title(), QStringLiteral("Checking for Updates…"));
        EXPECT_TRUE(test::spinUntil([&]() { return finished == 1; }, 30s));
        return updater.dialog();
    }
    QUrl feed() const { return QUrl(gateway.baseAddress().toString() + QStringLiteral("/appcast.xml")); }

    test::LoopbackGateway gateway;
    test::RecordingURLOpener opener;
};

// Follows one check from the feed to the button. The notes come as HTML and are shown as plain
// text, so "<p>Everything is <b>faster</b>.</p>" becomes "Everything is faster.", and the button
// opens the item's link, not its enclosure.
TEST_F(UpdaterControllerTest, ANewerVersionShowsItsNotesAndOpensItsPageWithoutDownloading)
{
    gateway.on("/appcast.xml").respond(200, newerFeed, "application/rss+xml");
    Mac_UpdaterController updater({.feed = feed(), .currentVersion = QStringLiteral("1.5")});

    SettingsAlert *dialog = checkWith(updater);

    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), QStringLiteral("A new version of Quillbox is available!"));
    EXPECT_TRUE(dialog->message().startsWith(QStringLiteral("Quillbox 9.0 is now available — you have 1.5.")));
    EXPECT_EQ(dialog->details(), QStringLiteral("Everything is faster."));
    EXPECT_EQ(dialog->buttonTexts(), QStringList({QStringLiteral("Later"), QStringLiteral("Open Release Page")}));
    dialog->button(QStringLiteral("Open Release Page"))->click();
    EXPECT_EQ(opener.openedURLs(), QList<QUrl>{QUrl(QStringLiteral("https://quillbox.example/releases/9.0"))});
    EXPECT_EQ(gateway.requests().size(), 1) << "only the feed is fetched, never the release";
}

TEST_F(UpdaterControllerTest, TheSameVersionOrAFailureSaysSo)
{
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        const char *title;
        const char *message;
    };
    // The malformed feed is answered with status 200 but breaks off inside an element, so the
    // error has to come from reading the body. Its message is a general sentence followed by the
    // cause.
    const Case cases[] = {
        {"same", 200, sameFeed, "You’re up to date!", "Quillbox 1.5 is currently the newest version available."},
        {"malformed", 200, "<rss><channel><item>", "Update Error!",
         "An error occurred while checking for updates. The update information could not be read."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the answer for the same path anew in each round, before the updater of that round
        // asks for it.
        gateway.on("/appcast.xml").respond(c.status, c.body, "application/xml");
        Mac_UpdaterController updater({.feed = feed(), .currentVersion = QStringLiteral("1.5")});
        SettingsAlert *dialog = checkWith(updater);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(dialog->message(), QString::fromUtf8(c.message));
        EXPECT_EQ(dialog->buttonTexts(), QStringList{QStringLiteral("OK")});
    }
    EXPECT_TRUE(opener.openedURLs().isEmpty());
}

// --- Account ---------------------------------------------------------------------------------

class SettingsAccountPanelTest : public testing::Test
{
protected:
    SettingsAccountPanelTest()
    {
        // Both shared objects are in place before open() makes the model and the panel, neither of
        // which is handed a store of its own.
        CloudAuth::setShared(&auth);
        CloudDocuments::setShared(&documents);
    }
    ~SettingsAccountPanelTest() override
    {
        // The order matters: the panel refers to the model, and both may use the shared cloud
        // objects, so they go first. The shared pointers are cleared after that, while the
        // fixture's auth and documents still exist, so that no later case meets a dangling
        // pointer.
        panel.reset();
        model.reset();
        CloudDocuments::setShared(nullptr);
        CloudAuth::setShared(nullptr);
    }

    // Signs the fixed uid in and writes one document into each collection that account deletion
    // has to empty, plus the user's own document. Taking the names from AccountDeletion means a
    // collection added there is covered here as well. With no email the account has no address.
    void signIn(const std::optional<QString> &email)
    {
        QCoro::waitFor(auth.signInWithCustomToken(auth.issueCustomToken(uid, 10min, email)));
        for (const QString &name : AccountDeletion::userCollections())
            test::awaitCloud(documents.setMerge(CloudUserArea::collection(uid, name).document(QStringLiteral("d")),
                                                {{QStringLiteral("text"), CloudValue("kept")}}));
        test::awaitCloud(documents.setMerge(CloudUserArea::userDocument(uid), {{QStringLiteral("seen"), true}}));
    }
    void open()
    {
        model = std::make_unique<AuthenticationViewModel>();
        // The model learns of the user through the event loop, so the panel is made after the two
        // agree; otherwise it could first show the page for somebody signed out.
        test::spinUntil([&]() { return model->user() == auth.currentUser(); });
        panel = std::make_unique<Mac_SettingsAccountPanel>(*model);
        panel->resize(540, 300);
        panel->show();
    }
    // Counts only visible rows, so the panel must have been shown, and a row that is merely hidden
    // does not appear in the list.
    QStringList rowTitles() const
    {
        QStringList titles;
        for (const Mac_SettingsRow *row : panel->findChildren<Mac_SettingsRow *>()) {
            if (row->isVisible())
                titles.append(row->title());
        }
        return titles;
    }
    // Read as the user, as the access rules ask; signs them in when nobody is.
    bool userDataLeft()
    {
        if (!auth.currentUser())
            QCoro::waitFor(auth.signInWithCustomToken(auth.issueCustomToken(uid, 10min)));
        // One remaining document is enough for true: the user's own document is tried first, then
        // each collection in turn. False means that none of them holds anything.
        if (test::awaitCloud(documents.getDocument(CloudUserArea::userDocument(uid))).exists())
            return true;
        for (const QString &name : AccountDeletion::userCollections()) {
            if (!test::awaitCloud(documents.getDocuments(CloudUserArea::collection(uid, name))).documents.isEmpty())
                return true;
        }
        return false;
    }
    // Opens the alert, checks its wording, confirms and waits for the end of the deletion, whether
    // it worked or not; the callers tell the two apart by deletionError(). The ASSERT macros need
    // a function that returns void, and they leave only this helper, not the calling test.
    void confirmDeletion()
    {
        panel->showDeleteAccountAlert();
        SettingsAlert *alert = panel->deleteAccountAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), QStringLiteral("Delete your account?"));
        EXPECT_EQ(
            alert->message(),
            QStringLiteral("This permanently deletes your Quillbox account and all data. This cannot be undone."));
        EXPECT_EQ(alert->buttonTexts(), QStringList({QStringLiteral("Cancel"), QStringLiteral("Delete account")}));
        int finished = 0;
        QObject::connect(panel.get(), &Mac_SettingsAccountPanel::deletionFinished, [&]() { ++finished; });
        alert->button(QStringLiteral("Delete account"))->click();
        ASSERT_TRUE(test::spinUntil([&]() { return finished == 1; }, 30s));
    }

    const QString uid = QStringLiteral("user-42");
    // Auth is given a pointer to the keychain, so the keychain has to be declared before it.
    test::MemoryKeychain keychain;
    EmbeddedCloudAuth auth{test::TestEnvironment::root() + QStringLiteral("/panel-auth.sqlite"), &keychain};
    EmbeddedCloudDocuments documents{test::TestEnvironment::root() + QStringLiteral("/panel-documents.sqlite")};
    test::RecordingURLOpener opener;
    std::unique_ptr<AuthenticationViewModel> model;
    std::unique_ptr<Mac_SettingsAccountPanel> panel;
};

TEST_F(SettingsAccountPanelTest, SignedOutOrAnonymousTheSignInButtonIsOffered)
{
    // Both rounds build on this: the first shows the panel with nobody signed in, the second with
    // an anonymous user, who has an account but must be offered the same sign-in button.
    auth.signOut();
    for (const bool anonymous : {false, true}) {
        SCOPED_TRACE(anonymous ? "anonymous" : "signed out");
        if (anonymous)
            QCoro::waitFor(auth.signInAnonymously());
        open();
        EXPECT_FALSE(panel->isSignedIn());
        EXPECT_TRUE(rowTitles().isEmpty()) << rowTitles().join(QLatin1Char(',')).toStdString();
        Mac_SignInOptionsView *signIn = panel->findChild<Mac_SignInOptionsView *>();
        ASSERT_TRUE(signIn);
        EXPECT_TRUE(signIn->isVisible());
    }
    panel->findChild<Mac_SignInOptionsView *>()->click();
    // The button is clicked once, after the loop, so exactly one address is expected. Only its
    // path is compared, which leaves the host and any parameters open.
    ASSERT_EQ(opener.openedURLs().size(), 1);
    EXPECT_EQ(opener.openedURLs().first().path(), QStringLiteral("/signin"));
}

TEST_F(SettingsAccountPanelTest, SignedInShowsTheAddressSignOutAndDeletion)
{
    signIn(QStringLiteral("ada@example.com"));
    open();
    EXPECT_EQ(rowTitles(), QStringList({QStringLiteral("ada@example.com"), QStringLiteral("Delete account")}));
    EXPECT_FALSE(panel->findChild<Mac_SignInOptionsView *>());

    // Cancel changes nothing.
    panel->showDeleteAccountAlert();
    panel->deleteAccountAlert()->button(QStringLiteral("Cancel"))->click();
    // Gives the event loop a turn, so that a deletion wrongly started by Cancel would have a
    // chance to show in the checks that follow.
    test::spinOnce();
    EXPECT_TRUE(auth.currentUser());
    EXPECT_TRUE(userDataLeft());

    // Signing out is at once, without confirmation, and deletes nothing.
    QAbstractButton *signOut = nullptr;
    // The button is looked up by the name a screen reader speaks, so renaming that name breaks
    // this test too.
    for (QAbstractButton *button : panel->findChildren<QAbstractButton *>()) {
        if (button->accessibleName() == QStringLiteral("Sign out"))
            signOut = button;
    }
    ASSERT_TRUE(signOut);
    signOut->click();
    ASSERT_TRUE(test::spinUntil([&]() { return !panel->isSignedIn(); }));
    EXPECT_FALSE(auth.currentUser());
    test::spinOnce();
    EXPECT_TRUE(rowTitles().isEmpty());
    // Nobody is signed in at this point, so this call signs the same uid in again in order to
    // read; the documents must still be there.
    EXPECT_TRUE(userDataLeft());
}

TEST_F(SettingsAccountPanelTest, ConfirmedDeletionLeavesNothingOfTheUserAndSignsOut)
{
    signIn(QStringLiteral("ada@example.com"));
    open();

    confirmDeletion();

    EXPECT_EQ(panel->deletionError(), QString());
    EXPECT_FALSE(auth.currentUser());
    EXPECT_EQ(model->displayName(), QString());
    // The account itself is gone: the same uid signs in as a new account, with nothing left.
    EXPECT_TRUE(QCoro::waitFor(auth.signInWithCustomToken(auth.issueCustomToken(uid, 10min))).isNewUser);
    // Must come after the sign-in above. With nobody signed in this call would sign in by itself
    // and create the account, and isNewUser would then be false.
    EXPECT_FALSE(userDataLeft());
}

// Data that cannot be deleted must stop the deletion before the account goes, because a user
// without an account could no longer reach what is left.
TEST_F(SettingsAccountPanelTest, AFailedDeletionKeepsTheUserSignedInAndShowsWhatFailed)
{
    signIn(QStringLiteral("ada@example.com"));
    test::FaultInjectingCloudDocuments faulty(documents);
    // The failure is set up after signIn() has written its documents and before the deletion is
    // confirmed, so it strikes while the collections are being read.
    faulty.failNext(test::FaultInjectingCloudDocuments::Operation::GetDocuments, 2);
    open();

    confirmDeletion();

    // The text names the collection that failed, here history, and ends with the reason the
    // service gave.
    EXPECT_EQ(panel->deletionError(),
              QStringLiteral("Your data (history) could not be deleted: The service is unavailable."));
    EXPECT_EQ(auth.currentUser()->uid(), uid);
    EXPECT_EQ(model->displayName(), QStringLiteral("ada@example.com"));
    ASSERT_TRUE(panel->deletionFailureAlert());
    EXPECT_EQ(panel->deletionFailureAlert()->title(), QStringLiteral("Your account was not deleted"));
    // The alert begins with the same text that deletionError() returns and may add to it, so only
    // the start is compared.
    EXPECT_TRUE(panel->deletionFailureAlert()->message().startsWith(panel->deletionError()));
    test::spinOnce();
    EXPECT_EQ(rowTitles(), QStringList({QStringLiteral("ada@example.com"), QStringLiteral("Delete account")}));
}

TEST(SettingsRowTest, LongTitlesAndSubtitlesWrapAndTheRowGrowsToHoldThem)
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString title = QStringLiteral("Immediately save after translation and keep it in the library");
    const QString subtitle = QStringLiteral("no more than 4 words in sentence, counted after the text is trimmed");
    auto *toggle = new SettingsSwitch(title);
    auto *row = new Mac_SettingsRow({.title = title, .subtitle = subtitle, .trailing = toggle});
    auto *plain = new Mac_SettingsRow({.title = QStringLiteral("Short")});
    layout->addWidget(row);
    layout->addWidget(plain);
    // Takes up the spare height of the 400 pt host, so that both rows keep the height they ask for
    // instead of being stretched.
    layout->addStretch(1);
    host.resize(300, 400);
    host.show();
    // The row takes its height for the width it was given at the next layout.
    EXPECT_TRUE(test::spinUntil([&] { return row->height() == row->heightForWidth(row->width()); }));

    // At 2000 pt neither text needs to wrap, which gives the height of a row with one line each to
    // compare with.
    const int oneLine = row->heightForWidth(2000);
    EXPECT_GT(row->height(), oneLine) << "the texts take more lines at 300 pt";
    EXPECT_EQ(row->height(), row->heightForWidth(row->width()));
    EXPECT_EQ(plain->height(), 44) << "never below 44";
    // Every word is drawn: the texts wrapped at the width beside the switch hold all of them.
    const qreal textWidth = row->width() - 2 * 20 - toggle->width() - 8;
    // Must match the font the row draws its title in. The width left for it is 300 - 2 * 20 - 8 =
    // 252 pt less the switch, since the row fills a host 300 pt wide without margins.
    QFont titleFont = Fonts::system(13, FontWeight::medium);
    // The height of 1e6 is practically no limit, so the result depends on the width alone.
    const QRectF wrapped = QFontMetricsF(titleFont).boundingRect(QRectF(0, 0, textWidth, 1e6), Qt::TextWordWrap, title);
    EXPECT_GT(wrapped.height(), QFontMetricsF(titleFont).height()) << "the title itself wraps";
    EXPECT_LE(wrapped.height(), row->height() - 2 * 10);
}

TEST(SettingsSwitchTest, ADisabledSwitchInLightModeShowsItsKnob)
{
    Appearance::setForcedColorScheme(ColorScheme::light);
    // The forced scheme holds for the whole process; the guard lifts it on every way out of the
    // test, so later cases see the desktop's scheme again.
    const auto unforce = qScopeGuard([] { Appearance::setForcedColorScheme(std::nullopt); });
    SettingsSwitch toggle(QStringLiteral("Save"));
    toggle.resize(toggle.sizeHint());
    toggle.setEnabled(false);
    // Two pixels to the point: the image has twice the switch's size and a pixel ratio of 2, so
    // the pixel positions below are double the measure in points.
    QImage image(toggle.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    // Passing DrawChildren alone leaves out the window background, so the white filled in above
    // stands for a light window behind the switch.
    toggle.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    // Along the middle row of an unchecked switch: the knob's white at its centre (10 pt in), its rim
    // between the track's edge and the centre, and the faded track near the right end.
    const int y = image.height() / 2;
    const int centre = image.pixelColor(20, y).lightness();
    // Starts at the lightest value and keeps the darkest pixel from x = 2 to 11, that is from 1 pt
    // to just under 6 pt. Searching a stretch instead of one pixel finds a thin rim wherever it
    // falls there.
    int rim = 255;
    for (int x = 2; x < 12; ++x)
        rim = std::min(rim, image.pixelColor(x, y).lightness());
    const int track = image.pixelColor(image.width() - 8, y).lightness();
    // Lightness runs from 0 to 255. With a white knob at 255 the rim has to be 215 or darker here,
    // and the track 245 or darker on the line below.
    EXPECT_GE(centre - rim, 40) << "the knob's outline shows on a light window";
    EXPECT_GE(centre - track, 10) << "the knob stands out of the faded track";
}

// --- Support and the window ------------------------------------------------------------------

TEST(SettingsSupportPanelTest, EachRowOpensItsAddress)
{
    test::RecordingURLOpener opener;
    Mac_SettingsSupportPanel panel;
    panel.resize(540, 300);
    panel.show();
    // The rows are clicked in the order findChildren() returns them, and the list of addresses
    // below relies on that order.
    for (Mac_SettingsRow *row : panel.findChildren<Mac_SettingsRow *>())
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
    const QString web = QStringLiteral("https://") + InfoDictionary::main().webHost();
    EXPECT_EQ(opener.openedURLs(),
              QList<QUrl>({QUrl(web), QUrl(QStringLiteral("mailto:") + InfoDictionary::main().supportAddress()),
                           QUrl(web + QStringLiteral("/privacy")), QUrl(web + QStringLiteral("/terms"))}));
    EXPECT_TRUE(panel.isVisible());

    // This is what an empty support address would give, since the link is "mailto:" joined with
    // the address. It must be ignored just like text without a scheme.
    Mac_SettingsSupportPanel::openLink(QStringLiteral("mailto:"));
    Mac_SettingsSupportPanel::openLink(QStringLiteral("not a link"));
    EXPECT_EQ(opener.openedURLs().size(), 4) << "text that is no address is ignored";
}

// The whole settings window, with the checker's shared stores its pages make going with the case.
class SettingsViewTest : public testing::Test
{
protected:
    test::FakeCloudAuth auth;
    test::FakeGlobalHotKeys hotKeys;
    Mac_GlobalHotkeyService service{&hotKeys};
    // Declared last and so destroyed first, while the fake auth is still there.
    test::SharedCheckerStoresReset checkerStores;
};

TEST_F(SettingsViewTest, EveryTabStopOfEveryPageHasARoleAndAName)
{
    Mac_SettingsView view({.hotkeys = &service});
    view.resize(720, 560);
    view.show();
    for (const Mac_SettingsSection section : allSettingsSections()) {
        SCOPED_TRACE(title(section).toStdString());
        view.sidebar()->selectSection(section);
        test::spinOnce();
        int stops = 0;
        // The focus chain is a ring, so starting after the view and stopping on reaching it again
        // visits each widget once.
        for (QWidget *widget = view.nextInFocusChain(); widget != &view; widget = widget->nextInFocusChain()) {
            // Leaves out what Tab would pass over: widgets without Tab focus, those hidden within
            // the view, such as controls of a page that is not showing, and disabled ones.
            if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(&view) || !widget->isEnabled())
                continue;
            ++stops;
            QAccessibleInterface *control = QAccessible::queryAccessibleInterface(widget);
            ASSERT_TRUE(control);
            const QString name = control->text(QAccessible::Name);
            EXPECT_FALSE(name.trimmed().isEmpty()) << widget->metaObject()->className();
            // A dot without a space gives away an internal name: "settings.save" would fail,
            // whereas "Version 2.3" has a space and passes.
            EXPECT_FALSE(name.contains(QLatin1Char('.')) && !name.contains(QLatin1Char(' ')))
                << name.toStdString() << " is an identifier";
            // Client is the role Qt gives a plain widget that declares none, and it tells a screen
            // reader nothing about the control.
            EXPECT_NE(control->role(), QAccessible::Client)
                << widget->metaObject()->className() << " \"" << name.toStdString() << "\" has no role";
        }
        // The sidebar is one stop by itself, so a count of 1 would mean that the page has no
        // control Tab can reach.
        EXPECT_GT(stops, 1) << "the sidebar and the page's controls";
    }
}

TEST_F(SettingsViewTest, StartsAtGeneralAndKeepsTheSidebarWidthAsItGrows)
{
    // The first round leaves the window at Account, so the second shows that a new window begins
    // at General again and does not take up the last section.
    for (int opening = 0; opening < 2; ++opening) {
        Mac_SettingsView view({.hotkeys = &service});
        EXPECT_EQ(view.minimumSize(), QSize(720, 560));
        EXPECT_EQ(view.section(), Mac_SettingsSection::general);
        EXPECT_TRUE(qobject_cast<Mac_SettingsGeneralPanel *>(view.selectedPanel()));
        view.resize(720, 560);
        view.show();
        EXPECT_EQ(view.sidebar()->width(), 180);
        EXPECT_EQ(view.sidebar()->y(), 36);
        view.resize(1000, 700);
        QCoreApplication::processEvents();
        EXPECT_EQ(view.sidebar()->width(), 180);
        // The sidebar begins 36 pt below the top and reaches the bottom, so at a height of 700 it
        // has 664.
        EXPECT_EQ(view.sidebar()->height(), 700 - 36);

        view.sidebar()->selectSection(Mac_SettingsSection::account);
        EXPECT_EQ(view.section(), Mac_SettingsSection::account);
        EXPECT_TRUE(qobject_cast<Mac_SettingsAccountPanel *>(view.selectedPanel()));
    }

    // Signed in anonymously or without an address counts as signed out for the general panel.
    for (const CloudUser &user :
         {CloudUser(QStringLiteral("a"), std::nullopt, true), CloudUser(QStringLiteral("b"), std::nullopt, false),
          CloudUser(QStringLiteral("c"), QStringLiteral("c@example.com"), false)}) {
        // Set before the view is made, so that the view finds the user already there; the turn of
        // the event loop after it lets the panel hear of it.
        auth.setCurrentUser(user);
        Mac_SettingsView view({.hotkeys = &service});
        test::spinOnce();
        auto *general = qobject_cast<Mac_SettingsGeneralPanel *>(view.selectedPanel());
        ASSERT_TRUE(general);
        EXPECT_EQ(general->isSignedIn(), user.email().has_value());
    }
}

// The desktop switches between light and dark while Settings is open: no text keeps the other
// scheme's colour, which would leave dark text on a dark window or light text on a light one.
TEST_F(SettingsViewTest, EveryTextOfEveryPageFollowsAPaletteSwitch)
{
    Mac_SettingsView view({.hotkeys = &service});
    view.resize(720, 560);
    view.show();
    test::PaletteSwitch palette;
    // The texts' colours as the other scheme has them, compared without their opacity.
    const auto otherSchemes = [](ColorScheme scheme) {
        const ColorScheme other = scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
        return QList<QRgb>{Palette::textPrimary().resolve(other).rgb(), Palette::textSecondary().resolve(other).rgb()};
    };
    // Built once by a lambda called on the spot. Each entry brings up one page: one for a section,
    // but one for each sub-page of the assistant. The view is captured by reference and the loop
    // variable by value, since the entries run after the loop has ended.
    const auto pages = [&] {
        QList<std::function<void()>> shown;
        for (const Mac_SettingsSection section : allSettingsSections()) {
            if (section == Mac_SettingsSection::writingAssistant) {
                for (const Mac_AssistantSection sub : allAssistantSections())
                    shown.append([&view, sub] {
                        // The section has to be chosen first, as the sub-page belongs to it and
                        // choosing the section can set the sub-page back to general.
                        view.sidebar()->selectSection(Mac_SettingsSection::writingAssistant);
                        view.sidebar()->selectAssistantSection(sub);
                    });
            } else {
                shown.append([&view, section] { view.sidebar()->selectSection(section); });
            }
        }
        return shown;
    }();
    for (const std::function<void()> &show : pages) {
        show();
        QCoreApplication::processEvents();
        // Going through dark and then light leaves the window in light, so each later page is
        // shown in light and then meets a change in both directions.
        for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
            palette.to(scheme);
            // Without this stop a switch that had no effect would make the colours of the scheme
            // in force look like the wrong ones.
            ASSERT_EQ(Appearance::current(), scheme);
            const QList<QRgb> wrong = otherSchemes(scheme);
            for (const QLabel *label : view.findChildren<QLabel *>()) {
                // Labels of the whole view are searched, the other pages' included, so those not
                // showing on this page and those without text are passed over.
                if (!label->isVisibleTo(&view) || label->text().isEmpty())
                    continue;
                EXPECT_FALSE(wrong.contains(label->palette().color(QPalette::WindowText).rgb()))
                    << "\"" << label->text().toStdString() << "\" on " << rawValue(view.section()).toStdString()
                    << " keeps the other scheme's colour in " << (scheme == ColorScheme::dark ? "dark" : "light");
            }
        }
    }
}

} // namespace
} // namespace quillbox
