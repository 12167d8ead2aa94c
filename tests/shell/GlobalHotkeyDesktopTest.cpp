#include "Quillbox/shell/Mac_GlobalHotkeyService.h"
#include "support/MessageRecorder.h"
#include "support/RunTool.h"
#include "support/SpinUntil.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using namespace std::chrono_literals;

bool pressKeys(const QString &keys)
{
    return test::runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

// Another X client that registers the same combination and holds it until it is stopped.
class HotkeyHolder
{
public:
    explicit HotkeyHolder(const HotkeyCombo &combo, int attempts = 1)
    {
        m_process.start(QStringLiteral(QUILLBOX_HOTKEY_HOLDER), {combo.textForm(), QString::number(attempts)});
        m_process.waitForStarted(30'000);
        test::spinUntil([this]() { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }, 30s);
        m_answer = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~HotkeyHolder()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30'000))
            m_process.kill();
    }
    // "held" or "failed <status>".
    QString answer() const { return m_answer; }

private:
    QProcess m_process;
    QString m_answer;
};

class GlobalHotkeyDesktopTest : public testing::Test
{
protected:
    GlobalHotkeyDesktopTest()
    {
        QObject::connect(&service, &Mac_GlobalHotkeyService::hotkeyPressed, [this]() { ++presses; });
        service.installHandlerIfNeeded();
        // The handler must never run inside the event handling that reported the press.
        QObject::connect(&GlobalHotKeys::shared(), &GlobalHotKeys::hotKeyPressed, &service,
                         [this]() { pressesAtDelivery.append(presses); });
    }

    bool pressUntilHandled(const QString &keys, int expected)
    {
        return pressKeys(keys) && test::spinUntil([&]() { return presses == expected; }, 30s);
    }

    // A new keyboard map reaches the program some time after the change: a press before then is lost.
    bool pressAfterMapChangeUntilHandled(const QString &keys, int expected)
    {
        for (int attempt = 0; attempt < 15; ++attempt) {
            if (pressKeys(keys) && test::spinUntil([&]() { return presses == expected; }, 2s))
                return true;
        }
        return false;
    }

    Mac_GlobalHotkeyService service;
    test::MessageRecorder log{"QuillboxMac.GlobalHotkey"};
    int presses = 0;
    QList<int> pressesAtDelivery;
};

TEST_F(GlobalHotkeyDesktopTest, TheDefaultCombinationRunsTheHandlerOncePerPressWhateverNumLock)
{
    service.registerHotkey(HotkeyCombo::defaultCombo());
    ASSERT_TRUE(service.hotKeyRef());

    ASSERT_TRUE(pressUntilHandled(QStringLiteral("shift+alt+t"), 1));
    ASSERT_TRUE(pressKeys(QStringLiteral("Num_Lock")));
    const bool numLockPress = pressUntilHandled(QStringLiteral("shift+alt+t"), 2);
    ASSERT_TRUE(pressKeys(QStringLiteral("Num_Lock")));
    EXPECT_TRUE(numLockPress) << "a press with NumLock on reaches the handler";
    ASSERT_TRUE(pressUntilHandled(QStringLiteral("shift+alt+t"), 3));

    // Other keys and other modifiers are not the hot key.
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+t")));
    ASSERT_TRUE(pressUntilHandled(QStringLiteral("shift+alt+t"), 4));
    EXPECT_EQ(pressesAtDelivery, QList<int>({0, 1, 2, 3}));
}

TEST_F(GlobalHotkeyDesktopTest, ACombinationAnotherClientHoldsLeavesNoHotKey)
{
    const HotkeyCombo combo{.keyCode = 16, .modifiers = HotkeyCombo::controlKey | HotkeyCombo::optionKey};
    {
        const HotkeyHolder holder(combo);
        ASSERT_EQ(holder.answer(), QStringLiteral("held"));
        service.registerHotkey(combo);
        EXPECT_FALSE(service.hotKeyRef());
        EXPECT_TRUE(log.texts().contains(QStringLiteral("RegisterEventHotKey failed for Ctrl+Alt+Y: OSStatus 10")));
    }
    // Once the other client lets go, the same combination is ours.
    service.registerHotkey(combo);
    EXPECT_TRUE(service.hotKeyRef());
}

TEST_F(GlobalHotkeyDesktopTest, RegisteringTwiceLeavesOneGrabThatUnregisterReleases)
{
    const HotkeyCombo combo{.keyCode = 7, .modifiers = HotkeyCombo::controlKey | HotkeyCombo::optionKey};
    service.registerHotkey(combo);
    service.registerHotkey(combo);
    ASSERT_TRUE(service.hotKeyRef());
    ASSERT_TRUE(pressUntilHandled(QStringLiteral("ctrl+alt+x"), 1));
    EXPECT_EQ(HotkeyHolder(combo).answer(), QStringLiteral("failed 10"));

    service.unregister();
    EXPECT_EQ(HotkeyHolder(combo).answer(), QStringLiteral("held"));
}

TEST_F(GlobalHotkeyDesktopTest, ABareLetterIsRefusedAndTypesAsUsual)
{
    const HotkeyCombo bare{.keyCode = 17, .modifiers = 0};
    service.registerHotkey(bare);
    EXPECT_FALSE(service.hotKeyRef());
    EXPECT_EQ(HotkeyHolder(bare).answer(), QStringLiteral("held")) << "no grab was made";
}

// Switching between keyboards, or loading the map that is already there, tells the program of a new map
// that leaves its key where it was: the grab stands throughout, or a press made meanwhile would be lost.
TEST_F(GlobalHotkeyDesktopTest, AMapNotificationThatLeavesTheKeyKeepsTheGrab)
{
    service.registerHotkey(HotkeyCombo::defaultCombo());
    ASSERT_TRUE(service.hotKeyRef());

    QProcess reloads;
    reloads.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do setxkbmap us; done")});
    ASSERT_TRUE(reloads.waitForStarted());
    const HotkeyHolder contender(HotkeyCombo::defaultCombo(), 100);
    reloads.kill();
    reloads.waitForFinished();
    EXPECT_EQ(contender.answer(), QStringLiteral("failed 10")) << "another client took the key meanwhile";
    EXPECT_TRUE(pressUntilHandled(QStringLiteral("shift+alt+t"), 1));
}

// A new keyboard map moves keys to other codes; the hot key follows its key. In the German map Z
// sits where Y is in the American one.
TEST_F(GlobalHotkeyDesktopTest, AKeyboardMapChangeGrabsTheKeyAgain)
{
    service.registerHotkey({.keyCode = 6, .modifiers = HotkeyCombo::controlKey | HotkeyCombo::optionKey});
    ASSERT_TRUE(service.hotKeyRef());
    ASSERT_TRUE(pressUntilHandled(QStringLiteral("ctrl+alt+z"), 1));

    ASSERT_TRUE(test::runTool(QStringLiteral("setxkbmap"), {QStringLiteral("de")}));
    const bool movedKeyHandled = pressAfterMapChangeUntilHandled(QStringLiteral("ctrl+alt+z"), 2);
    ASSERT_TRUE(test::runTool(QStringLiteral("setxkbmap"), {QStringLiteral("us")}));
    EXPECT_TRUE(movedKeyHandled);
    EXPECT_TRUE(pressAfterMapChangeUntilHandled(QStringLiteral("ctrl+alt+z"), 3));
}

} // namespace
} // namespace quillbox
