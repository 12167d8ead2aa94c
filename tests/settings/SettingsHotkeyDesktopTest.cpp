/*
 * Drives the hot-key row of the real settings view with clicks and key presses from xdotool, and
 * checks whether a combination is held. The fixture registers the default combination with the
 * shared service and counts its hotkeyPressed signals. Pressing a combination tests that the
 * program receives it, and isFree tests from a second process whether anyone holds it. While the
 * row records, the old combination is released; ending the recording registers either the new one
 * or, after Escape, the old one again.
 */
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/settings/Mac_SettingsGeneralPanel.h"
#include "Quillbox/settings/Mac_SettingsHotkeysPanel.h"
#include "Quillbox/settings/Mac_SettingsView.h"
#include "Quillbox/shell/Mac_GlobalHotkeyService.h"
#include "settings/SharedCheckerStoresReset.h"
#include "support/FakeCloudAuth.h"
#include "support/RunTool.h"
#include "support/SpinUntil.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using namespace std::chrono_literals;

QString storedCombination()
{
    return UserDefaults::standard().stringValue(QString::fromLatin1(Mac_SettingsHotkeysPanel::hotkeyStorage));
}

// Whether another X client can take the combination, that is whether nobody holds it.
bool isFree(const HotkeyCombo &combo)
{
    QProcess holder;
    holder.start(QStringLiteral(QUILLBOX_HOTKEY_HOLDER), {combo.textForm()});
    // The wait ends with a line from the holder or with its exit. If it gives no line the answer
    // stays empty and the result is false, as for a combination that is taken.
    const bool answered = holder.waitForStarted(30'000)
        && test::spinUntil([&]() { return holder.canReadLine() || holder.state() == QProcess::NotRunning; }, 30s);
    const QString answer = answered ? QString::fromUtf8(holder.readLine()).trimmed() : QString();
    // The holder has to be gone before this returns, or it could keep the combination from the
    // program in the next step.
    holder.closeWriteChannel();
    if (!holder.waitForFinished(30'000))
        holder.kill();
    return answer == QLatin1String("held");
}

// The real settings view in a window of its own, over the display's hot keys, as the program opens it.
class SettingsHotkeyDesktopTest : public testing::Test
{
protected:
    SettingsHotkeyDesktopTest()
    {
        // Cases check that nothing is stored after a cancelled recording, so a value from an
        // earlier case must go first.
        UserDefaults::standard().remove(QString::fromLatin1(Mac_SettingsHotkeysPanel::hotkeyStorage));
        // Kept so that the destructor can undo it: the lambda captures this fixture, and the
        // shared service lives on after it.
        handler = QObject::connect(&service, &Mac_GlobalHotkeyService::hotkeyPressed, [this]() { ++presses; });
        service.installHandlerIfNeeded();
        service.registerHotkey(HotkeyCombo::defaultCombo());
        view.move(120, 80);
        view.show();
        // Null if another panel is selected, which is why the cases assert it before they use the
        // row.
        general = qobject_cast<Mac_SettingsGeneralPanel *>(view.selectedPanel());
    }
    ~SettingsHotkeyDesktopTest() override
    {
        service.unregister();
        // The service outlives the case.
        QObject::disconnect(handler);
    }

    bool windowIsReady()
    {
        // Escape and other typed keys go to the active window, so recording needs the view to be
        // that one.
        return test::spinUntil([&]() { return view.isVisible() && view.isActiveWindow(); }, 30s);
    }
    // Clicks the pencil of the hot-key row and waits for the recording.
    bool startRecordingByClick()
    {
        auto *pencil = general->hotkeysPanel()->findChild<StyledButton *>();
        const QPoint at = pencil->mapToGlobal(pencil->rect().center());
        return test::xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                              QStringLiteral("click"), QStringLiteral("1")})
            && test::spinUntil([&]() { return general->hotkeysPanel()->isRecordingHotkey(); }, 30s);
    }
    bool pressUntilHandled(const QString &keys, int expected)
    {
        // expected is the total since the case began, not the count for this press: the first case
        // passes 1 for the old combination and 2 for the new one.
        return test::xdotool({QStringLiteral("key"), keys})
            && test::spinUntil([&]() { return presses == expected; }, 30s);
    }

    const HotkeyCombo controlOptionK{.keyCode = 40, .modifiers = HotkeyCombo::controlKey | HotkeyCombo::optionKey};
    test::FakeCloudAuth auth;
    test::SharedCheckerStoresReset checkerStores;
    // The program's own service, as the view uses it.
    Mac_GlobalHotkeyService &service = Mac_GlobalHotkeyService::shared();
    QMetaObject::Connection handler;
    Mac_SettingsView view{{}};
    Mac_SettingsGeneralPanel *general = nullptr;
    int presses = 0;
};

TEST_F(SettingsHotkeyDesktopTest, RecordingControlOptionKStoresItFreesTheOldOneAndTheNewOneFires)
{
    ASSERT_TRUE(general);
    ASSERT_TRUE(windowIsReady());
    ASSERT_TRUE(pressUntilHandled(QStringLiteral("shift+alt+t"), 1));

    ASSERT_TRUE(startRecordingByClick());
    EXPECT_TRUE(isFree(HotkeyCombo::defaultCombo())) << "the old combination is off while recording";
    ASSERT_TRUE(test::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+k")}));
    ASSERT_TRUE(test::spinUntil([&]() { return !general->hotkeysPanel()->isRecordingHotkey(); }, 30s));

    EXPECT_EQ(storedCombination(), QStringLiteral("40:6144"));
    EXPECT_EQ(general->hotkeysPanel()->shortcutText(), QStringLiteral("Ctrl+Alt+K"));
    EXPECT_TRUE(isFree(HotkeyCombo::defaultCombo()));
    EXPECT_FALSE(isFree(controlOptionK));
    // Only the new one is ours now, and it opens the popup.
    ASSERT_TRUE(pressUntilHandled(QStringLiteral("ctrl+alt+k"), 2));
}

TEST_F(SettingsHotkeyDesktopTest, EscapeDuringRecordingRestoresTheOldCombination)
{
    ASSERT_TRUE(general);
    ASSERT_TRUE(windowIsReady());
    ASSERT_TRUE(startRecordingByClick());

    ASSERT_TRUE(test::xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(test::spinUntil([&]() { return !general->hotkeysPanel()->isRecordingHotkey(); }, 30s));

    EXPECT_FALSE(UserDefaults::standard().contains(QString::fromLatin1(Mac_SettingsHotkeysPanel::hotkeyStorage)));
    // Escape registered the default again, and the press below is the first of the case, so the
    // total is 1.
    EXPECT_FALSE(isFree(HotkeyCombo::defaultCombo()));
    ASSERT_TRUE(pressUntilHandled(QStringLiteral("shift+alt+t"), 1));
}

TEST_F(SettingsHotkeyDesktopTest, ABareLetterIsRefusedAndRecordingGoesOn)
{
    ASSERT_TRUE(general);
    ASSERT_TRUE(windowIsReady());
    ASSERT_TRUE(startRecordingByClick());

    ASSERT_TRUE(test::xdotool({QStringLiteral("key"), QStringLiteral("k")}));
    ASSERT_TRUE(test::spinUntil([&]() { return general->hotkeysPanel()->hotkeyRecordError().has_value(); }, 30s));

    EXPECT_EQ(general->hotkeysPanel()->rowSubtitle(), QStringLiteral("Add Super, Alt, or Ctrl."));
    // The error leaves the recording open, so Escape has to end it before the old combination is
    // back and fires.
    EXPECT_TRUE(general->hotkeysPanel()->isRecordingHotkey());
    EXPECT_FALSE(UserDefaults::standard().contains(QString::fromLatin1(Mac_SettingsHotkeysPanel::hotkeyStorage)));
    ASSERT_TRUE(test::xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(test::spinUntil([&]() { return !general->hotkeysPanel()->isRecordingHotkey(); }, 30s));
    ASSERT_TRUE(pressUntilHandled(QStringLiteral("shift+alt+t"), 1));
}

} // namespace
} // namespace quillbox
