/*
 * Takes pictures of the settings window's sections, its hot-key row, the update dialog and the
 * delete-account alert in both colour schemes. The fixture puts a fake hot-key backend under a
 * service of its own, and openView gives that service to a new window. The cases vary the user,
 * the hot keys and the update feed. Two of them also compare pictures of one window before and
 * after an event, row by row, to tell whether the focus ring or the hover fill appeared on the
 * right row and left another as it was.
 */
#include "settings/SettingsScreenshot.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/settings/Mac_SettingsAccountPanel.h"
#include "Quillbox/settings/Mac_SettingsGeneralPanel.h"
#include "Quillbox/settings/Mac_SettingsHotkeysPanel.h"
#include "Quillbox/settings/Mac_SettingsRow.h"
#include "Quillbox/settings/Mac_SettingsSidebar.h"
#include "Quillbox/settings/Mac_SettingsView.h"
#include "Quillbox/settings/Mac_UpdaterController.h"
#include "Quillbox/settings/SettingsAlert.h"
#include "Quillbox/shell/HotkeyCombo.h"
#include "Quillbox/shell/Mac_GlobalHotkeyService.h"
#include "settings/SharedCheckerStoresReset.h"
#include "support/DrawnText.h"
#include "support/FakeCloudAuth.h"
#include "support/FakeGlobalHotKeys.h"
#include "support/LoopbackGateway.h"
#include "support/SpinUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using namespace std::chrono_literals;

using test::schemeName;

constexpr auto save = &test::saveSettingsScreenshot;

class SettingsScreenshotTest : public testing::TestWithParam<ColorScheme>
{
protected:
    SettingsScreenshotTest()
    {
        // Views take their scheme from here when they are built, so this comes before openView;
        // the destructor lifts it for the tests that follow.
        Appearance::setForcedColorScheme(GetParam());
        UserDefaults::standard().remove(QString::fromLatin1(Mac_SettingsHotkeysPanel::hotkeyStorage));
        QObject::connect(&service, &Mac_GlobalHotkeyService::hotkeyPressed, []() {});
        service.installHandlerIfNeeded();
    }
    ~SettingsScreenshotTest() override { Appearance::setForcedColorScheme(std::nullopt); }

    std::unique_ptr<Mac_SettingsView> openView()
    {
        auto view = std::make_unique<Mac_SettingsView>(Mac_SettingsView::Options{.hotkeys = &service});
        view->resize(720, 560);
        view->show();
        test::spinOnce();
        return view;
    }

    test::FakeCloudAuth auth;
    test::FakeGlobalHotKeys hotKeys;
    // Declared after hotKeys, which it points to, so it is destroyed first.
    Mac_GlobalHotkeyService service{&hotKeys};
    test::SharedCheckerStoresReset checkerStores;
};

TEST_P(SettingsScreenshotTest, EverySection)
{
    const ColorScheme scheme = GetParam();
    struct Case {
        const char *name;
        // Either a settings section or a writing-assistant section; the loop asks which one it
        // holds to choose the sidebar call.
        Mac_SettingsSidebar::Item item;
        std::optional<CloudUser> user;
    };
    const CloudUser ada(QStringLiteral("uid-ada"), QStringLiteral("ada@example.com"), false);
    const Case cases[] = {
        {"general", Mac_SettingsSection::general, std::nullopt},
        {"general-signed-in", Mac_SettingsSection::general, ada},
        {"assistant-rules", Mac_AssistantSection::rules, std::nullopt},
        {"account-signed-out", Mac_SettingsSection::account, std::nullopt},
        {"account-signed-in", Mac_SettingsSection::account, ada},
        {"support", Mac_SettingsSection::support, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The user is set before the view is built, and nullopt signs out the user of the case
        // before.
        auth.setCurrentUser(c.user);
        const auto view = openView();
        // get_if gives null when the item holds the other type, so the else branch can take the
        // assistant section with get, which throws on a mismatch.
        if (const auto *section = std::get_if<Mac_SettingsSection>(&c.item))
            view->sidebar()->selectSection(*section);
        else
            view->sidebar()->selectAssistantSection(std::get<Mac_AssistantSection>(c.item));
        test::spinOnce();
        save(*view, QString::fromLatin1(c.name), scheme);
    }
}

TEST_P(SettingsScreenshotTest, TheSidebarRowTheKeyboardIsOnWearsItsRing)
{
    const auto view = openView();
    view->activateWindow();
    // A widget has the keyboard focus only in an active window, so the steps below wait for the
    // activation.
    ASSERT_TRUE(test::spinUntil([&] { return view->isActiveWindow(); }));
    Mac_SettingsSidebar *sidebar = view->sidebar();
    const auto inPicture = [&](const QImage &image, const Mac_SettingsSidebar::Item &item) {
        // Grabbed pictures are in device pixels, widgets in logical ones. With a ratio of 2, a row
        // at (10, 40) of 200 by 30 becomes (20, 80) and 400 by 60.
        const QRect row = sidebar->rowRect(item);
        return QRect(sidebar->mapTo(view.get(), row.topLeft()) * image.devicePixelRatio(),
                     row.size() * image.devicePixelRatio());
    };
    // The window gives its first stop the keyboard when it activates: the still picture has it nowhere.
    sidebar->clearFocus();
    ASSERT_TRUE(test::spinUntil([&] { return !sidebar->hasFocus(); }));
    const QImage still = view->grab().toImage();
    sidebar->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::spinUntil([&] { return sidebar->hasFocus(); }));
    const QImage focused = view->grab().toImage();
    save(*view, QStringLiteral("sidebar-focused"), GetParam());
    // The ring covers a small part of the row, so a difference above 5 percent is enough, while
    // the account row must not differ at all.
    EXPECT_GT(test::differingShare(still, focused, inPicture(still, Mac_SettingsSection::general)), 0.05)
        << "the ring shows on the current row";
    EXPECT_EQ(test::differingShare(still, focused, inPicture(still, Mac_SettingsSection::account)), 0);

    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Sent straight to the sidebar, so the key is handled before the next grab.
    QCoreApplication::sendEvent(sidebar, &down);
    const QImage moved = view->grab().toImage();
    save(*view, QStringLiteral("sidebar-focused-assistant"), GetParam());
    EXPECT_GT(test::differingShare(focused, moved, inPicture(still, Mac_SettingsSection::writingAssistant)), 0.05)
        << "the ring moved down with the page";
    EXPECT_EQ(test::differingShare(still, moved, inPicture(still, Mac_SettingsSection::account)), 0);
}

// Under the pointer only a row with an action shows the hover fill, across its whole width, the gap before
// its trailing symbol included.
TEST_P(SettingsScreenshotTest, AHoveredActionRowShowsItsFillAndAPlainRowNone)
{
    const auto view = openView();
    // Returns the first row with this title, or null; the assertion below catches a title that was
    // changed.
    const auto titled = [&](const QString &title) -> Mac_SettingsRow * {
        for (Mac_SettingsRow *row : view->findChildren<Mac_SettingsRow *>()) {
            if (row->title() == title)
                return row;
        }
        return nullptr;
    };
    Mac_SettingsRow *action = titled(QString::fromUtf8("Check for Updates\u2026"));
    Mac_SettingsRow *plain = titled(QStringLiteral("Launch at login"));
    ASSERT_TRUE(action && plain);
    const QImage still = view->grab().toImage();
    const auto inPicture = [&](const QWidget *row) {
        return QRect(row->mapTo(view.get(), QPoint(0, 0)) * still.devicePixelRatio(),
                     row->size() * still.devicePixelRatio());
    };
    for (Mac_SettingsRow *row : {plain, action}) {
        // The same point, 4 pixels into the row, is given relative to the row, the window and the
        // screen. The events go to the rows directly, so the real pointer stays where it is, and
        // both rows can be hovered in one picture.
        QEnterEvent enter(QPointF(4, 4), row->mapTo(view.get(), QPointF(4, 4)), row->mapToGlobal(QPointF(4, 4)));
        QCoreApplication::sendEvent(row, &enter);
    }
    const QImage hovered = view->grab().toImage();
    EXPECT_EQ(test::differingShare(still, hovered, inPicture(plain)), 0) << "a row without an action shows no fill";
    // Pixels of the text and the symbol may look the same with the fill, so the bound is 90
    // percent and not the whole row.
    EXPECT_GT(test::differingShare(still, hovered, inPicture(action)), 0.9) << "the fill spans the row";
    save(*view, QStringLiteral("general-hovered"), GetParam());
    for (Mac_SettingsRow *row : {plain, action}) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(row, &leave);
    }
    // Comparing with still, taken before the hover, shows that Leave removed the fill without a
    // trace.
    EXPECT_EQ(test::differingShare(still, view->grab().toImage(), inPicture(action)), 0) << "the fill goes";
}

TEST_P(SettingsScreenshotTest, TheRecorderWhileRecordingAndWithItsError)
{
    const auto view = openView();
    auto *general = qobject_cast<Mac_SettingsGeneralPanel *>(view->selectedPanel());
    ASSERT_TRUE(general);
    general->hotkeysPanel()->startRecording();
    save(*view, QStringLiteral("hotkey-recording"), GetParam());
    // K without a modifier is refused, which sets the error shown in the second picture.
    QKeyEvent bare(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier);
    QCoreApplication::sendEvent(general->hotkeysPanel(), &bare);
    ASSERT_TRUE(general->hotkeysPanel()->hotkeyRecordError());
    save(*view, QStringLiteral("hotkey-error"), GetParam());
    general->hotkeysPanel()->stopRecording(true);
}

// The hot-key row in the two kinds of Wayland session: a desktop portal that bound another key than the
// one asked for, and a desktop that lets no program own a key.
TEST_P(SettingsScreenshotTest, TheHotkeyRowOnWaylandDesktops)
{
    service.registerHotkey(HotkeyCombo::defaultCombo());
    // reportTrigger below dereferences this optional, so a failed registration must end the case
    // here.
    ASSERT_TRUE(service.hotKeyRef());
    {
        const auto view = openView();
        auto *general = qobject_cast<Mac_SettingsGeneralPanel *>(view->selectedPanel());
        ASSERT_TRUE(general);
        // The fake's report reaches the row at once, so its text is checked without spinning the
        // event loop.
        hotKeys.reportTrigger(*service.hotKeyRef(), QStringLiteral("Ctrl+Alt+Q"));
        EXPECT_EQ(general->hotkeysPanel()->shortcutText(), QStringLiteral("Ctrl+Alt+Q"));
        save(*view, QStringLiteral("hotkey-desktop-trigger"), GetParam());
    }
    // Changed while no view is open: the block above has closed the first one, and the second is
    // built over the new answer.
    hotKeys.choosesKeys = false;
    const auto view = openView();
    auto *general = qobject_cast<Mac_SettingsGeneralPanel *>(view->selectedPanel());
    ASSERT_TRUE(general);
    EXPECT_EQ(general->hotkeysPanel()->rowSubtitle(),
              QStringLiteral("This desktop does not let programs own a key: a shortcut bound to the command "
                             "quillbox in its keyboard settings opens the popup."));
    // With no keys to choose, the call must leave the row as it is, without starting a recording.
    general->hotkeysPanel()->startRecording();
    EXPECT_FALSE(general->hotkeysPanel()->isRecordingHotkey()) << "a recorder is offered";
    EXPECT_TRUE(general->hotkeysPanel()->shortcutText().isEmpty());
    save(*view, QStringLiteral("hotkey-no-global-shortcuts"), GetParam());
}

TEST_P(SettingsScreenshotTest, TheUpdateDialogsStates)
{
    test::LoopbackGateway gateway;
    // Never answered, so the dialog stays in its checking state; this is the one case with waits
    // false.
    gateway.on("/checking.xml").hang();
    // The running version is given as 0.1.0 below: 2.0 is newer than it, and 0.1.0 in same.xml
    // equals it.
    gateway.on("/newer.xml").respond(200, R"(<rss><channel><item><title>Version 2.0</title><version>2.0</version>
            <description><![CDATA[<ul><li>Checks your writing in every application.</li>
            <li>A new word library with tags.</li><li>Faster translations.</li></ul>]]></description>
            <link>https://quillbox.example/releases/2.0</link></item></channel></rss>)");
    gateway.on("/same.xml").respond(200, "<rss><channel><item><version>0.1.0</version></item></channel></rss>");
    // Cut off inside a tag, so it cannot be read as a feed.
    gateway.on("/broken.xml").respond(200, "<rss><chan");
    struct Case {
        const char *name;
        const char *path;
        // Whether checkFinished is expected. Waiting for it in the case that hangs would use up
        // the 30 seconds and fail.
        bool waits;
    };
    const Case cases[] = {{"update-checking", "/checking.xml", false},
                          {"update-available", "/newer.xml", true},
                          {"update-up-to-date", "/same.xml", true},
                          {"update-failed", "/broken.xml", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Mac_UpdaterController updater(
            {.feed = QUrl(gateway.baseAddress().toString() + QLatin1String(c.path)), .currentVersion = "0.1.0"});
        bool finished = false;
        QObject::connect(&updater, &Mac_UpdaterController::checkFinished, [&]() { finished = true; });
        updater.checkForUpdates();
        if (c.waits) {
            ASSERT_TRUE(test::spinUntil([&]() { return finished; }, 30s));
        }
        test::spinOnce();
        save(*updater.dialog(), QString::fromLatin1(c.name), GetParam());
    }
}

TEST_P(SettingsScreenshotTest, TheDeleteAccountAlerts)
{
    auth.setCurrentUser(CloudUser(QStringLiteral("uid-ada"), QStringLiteral("ada@example.com"), false));
    const auto view = openView();
    view->sidebar()->selectSection(Mac_SettingsSection::account);
    auto *account = qobject_cast<Mac_SettingsAccountPanel *>(view->selectedPanel());
    ASSERT_TRUE(account);
    account->showDeleteAccountAlert();
    test::spinOnce();
    save(*account->deleteAccountAlert(), QStringLiteral("delete-account-alert"), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Schemes, SettingsScreenshotTest, testing::Values(ColorScheme::light, ColorScheme::dark),
                         [](const testing::TestParamInfo<ColorScheme> &info) {
                             return schemeName(info.param).toStdString();
                         });

} // namespace
} // namespace quillbox
