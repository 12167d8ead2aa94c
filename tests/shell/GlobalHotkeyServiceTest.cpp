/*
 * Drives Mac_GlobalHotkeyService over a fake key registry, so neither a display nor a real key
 * press is needed. A test registers a combination, fires press() with an identifier, then calls
 * spinOnce(), because the service emits hotkeyPressed from deferred work and not from within the
 * press. What the fake holds in registered shows whether a key is still taken, and the recorded
 * messages show what the service reported.
 */
#include "Quillbox/shell/Mac_GlobalHotkeyService.h"
#include "support/FakeGlobalHotKeys.h"
#include "support/MessageRecorder.h"
#include "support/SpinUntil.h"

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using test::FakeGlobalHotKeys;

// The service gets a pointer to hotKeys, so the fake is declared first: members are destroyed in
// reverse order, and the service still releases its registration through the fake as it goes.
class GlobalHotkeyServiceTest : public testing::Test
{
protected:
    FakeGlobalHotKeys hotKeys;
    Mac_GlobalHotkeyService service{&hotKeys};
    test::MessageRecorder log{"QuillboxMac.GlobalHotkey"};
    int presses = 0;
};

TEST_F(GlobalHotkeyServiceTest, APressRunsTheHandlerOneTurnLaterOncePerPress)
{
    QObject::connect(&service, &Mac_GlobalHotkeyService::hotkeyPressed, [this]() { ++presses; });
    service.installHandlerIfNeeded();
    // A repeated install must not listen twice, or one press would count as 2 and log its line
    // twice.
    service.installHandlerIfNeeded();
    service.registerHotkey(HotkeyCombo::defaultCombo());

    hotKeys.press(Mac_GlobalHotkeyService::hotKeyID);
    EXPECT_EQ(presses, 0) << "the handler runs after the press has been handled";
    test::spinOnce();
    EXPECT_EQ(presses, 1);

    // The service registers under identifier 1, so 2 must neither run the handler nor add a log
    // line.
    hotKeys.press(2);
    test::spinOnce();
    EXPECT_EQ(presses, 1) << "another identifier is not the program's hot key";
    EXPECT_EQ(log.texts().filter(QStringLiteral("kEventHotKeyPressed")),
              QStringList{QStringLiteral("kEventHotKeyPressed received — dispatching handler (handler set: true)")});
}

TEST_F(GlobalHotkeyServiceTest, APressWithoutHandlerIsLoggedAndDoesNothingElse)
{
    service.installHandlerIfNeeded();
    service.registerHotkey(HotkeyCombo::defaultCombo());
    // Whether a handler is set is noted for the log at the press, hence "false" below, while the
    // signal goes out a turn later and reaches the connection made in between.
    hotKeys.press(Mac_GlobalHotkeyService::hotKeyID);
    // A handler set before the deferred work runs is what runs.
    QObject::connect(&service, &Mac_GlobalHotkeyService::hotkeyPressed, [this]() { ++presses; });
    test::spinOnce();
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(log.texts().contains(
        QStringLiteral("kEventHotKeyPressed received — dispatching handler (handler set: false)")));
}

TEST_F(GlobalHotkeyServiceTest, RegisteringAgainReplacesTheRegistration)
{
    service.registerHotkey(HotkeyCombo::defaultCombo());
    service.registerHotkey(HotkeyCombo::defaultCombo());
    ASSERT_EQ(hotKeys.registered.size(), 1u);
    // 0x0A00 is 0x0200 for Shift plus 0x0800 for Alt; key code 17 is T.
    EXPECT_EQ(hotKeys.registered.begin()->second, std::make_pair(17u, 0x0A00u));
    // Two requests were made, both under identifier 1, yet only one registration remains: the
    // earlier one was released.
    EXPECT_EQ(hotKeys.ids, std::vector<quint32>({1, 1}));
    EXPECT_EQ(service.hotKeyRef(), hotKeys.registered.begin()->first);
    EXPECT_EQ(log.texts().filter(QStringLiteral("Registered")).size(), 2);
    EXPECT_EQ(log.texts().last(), QStringLiteral("Registered global hotkey Alt+Shift+T"));

    service.unregister();
    EXPECT_TRUE(hotKeys.registered.empty());
    EXPECT_FALSE(service.hotKeyRef());
}

// Each failure is one error line and leaves no hot key, not even the one registered before.
TEST_F(GlobalHotkeyServiceTest, FailuresAreLoggedAndLeaveNoHotKey)
{
    // available and refusal set up the fake, and a refusal of 10 comes back as the OSStatus in the
    // message; line is the whole expected text.
    struct Case {
        const char *name;
        HotkeyCombo combo;
        bool available;
        int refusal;
        const char *line;
    };
    // In the two letter cases the fake would accept the key, so the refusal has to come from the
    // service itself. Shift alone, 0x0200, does not count as a sufficient modifier.
    const Case cases[] = {
        {"taken", HotkeyCombo::defaultCombo(), true, 10, "RegisterEventHotKey failed for Alt+Shift+T: OSStatus 10"},
        {"bare letter",
         {.keyCode = 17, .modifiers = 0},
         true,
         0,
         "Refusing global hotkey T: without command, option or control it would take that key from every "
         "application"},
        {"shifted letter",
         {.keyCode = 17, .modifiers = 0x0200},
         true,
         0,
         "Refusing global hotkey Shift+T: without command, option or control it would take that key from every "
         "application"},
        {"no X11", HotkeyCombo::defaultCombo(), false, 0,
         "No global hotkey: Alt+Shift+T needs an X11 display, and this session has none (a Wayland session without X11 "
         "offers no global keys)"},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The previous case leaves its settings in the fake; a leftover refusal of 10 would make
        // the registration below fail.
        hotKeys.available = true;
        hotKeys.refusal = 0;
        // Gives the failing call an earlier hot key to remove. Its own log line is cleared so that
        // exactly one record can be expected afterwards.
        service.registerHotkey({.keyCode = 0, .modifiers = 0x1000});
        ASSERT_TRUE(service.hotKeyRef());
        log.clear();

        hotKeys.available = testCase.available;
        hotKeys.refusal = testCase.refusal;
        service.registerHotkey(testCase.combo);
        EXPECT_FALSE(service.hotKeyRef());
        EXPECT_TRUE(hotKeys.registered.empty());
        ASSERT_EQ(log.records().size(), 1);
        EXPECT_EQ(log.records().first().type, QtCriticalMsg);
        EXPECT_EQ(log.records().first().text, QString::fromUtf8(testCase.line));
    }
}

TEST_F(GlobalHotkeyServiceTest, GoingAwayUnregistersAndStopsListening)
{
    auto owned = std::make_unique<Mac_GlobalHotkeyService>(&hotKeys);
    QObject::connect(owned.get(), &Mac_GlobalHotkeyService::hotkeyPressed, [this]() { ++presses; });
    owned->installHandlerIfNeeded();
    owned->registerHotkey(HotkeyCombo::defaultCombo());
    hotKeys.press(Mac_GlobalHotkeyService::hotKeyID);
    // Destroyed between the press and its deferred work, the service must take that work with it;
    // the turn that follows would otherwise raise presses to 1.
    owned.reset();
    test::spinOnce();
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(hotKeys.registered.empty());
}

} // namespace
} // namespace quillbox
