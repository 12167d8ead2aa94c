/*
 * Runs the global hot keys against a desktop portal whose backend the tests control. One side
 * registers keys through PortalGlobalHotKeys, and the other uses TestPortalControl to read what
 * was bound, to activate it or to change its description. The two talk asynchronously, so results
 * are awaited with spinUntil and not read right after a call. The portal's state outlasts a test
 * and is therefore put back in SetUp.
 */
#include "Quillbox/platform/hotkey/PortalGlobalHotKeys.h"
#include "support/SpinUntil.h"
#include "support/TestPortalControl.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// The real desktop portal of the Wayland test session, its GlobalShortcuts forwarded to the tests' backend.

namespace quillbox {
namespace {

using test::spinUntil;
namespace portal = test::TestPortalControl;

class PortalGlobalHotKeysTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and the test body is not run, so other sessions report a
        // skip instead of a failure.
        if (!qEnvironmentVariableIsSet("QUILLBOX_TEST_PORTAL"))
            GTEST_SKIP() << "needs the Wayland session's portal backend";
        // One test turns the offer off. Setting it here keeps a failure halfway through that test
        // from spoiling the ones that follow.
        ASSERT_TRUE(portal::setGlobalShortcutsOffered(true));
        ASSERT_TRUE(portal::reset());
    }

    // The shortcut bound under that id once it is bound with that preferred trigger.
    static std::optional<portal::BoundShortcut> boundAs(const QString &id, const QString &trigger)
    {
        std::optional<portal::BoundShortcut> found;
        // The result of spinUntil is dropped on purpose: after a timeout found is still empty,
        // which callers assert on. The trigger is compared as well as the id because a rebound key
        // reuses its id, and the old binding would match by id alone.
        spinUntil([&] {
            for (const portal::BoundShortcut &shortcut : portal::shortcuts()) {
                if (shortcut.id == id && shortcut.preferredTrigger == trigger)
                    found = shortcut;
            }
            return found.has_value();
        });
        return found;
    }
};

TEST_F(PortalGlobalHotKeysTest, TheKeyIsBoundAsPreferredTriggerAndEachActivationIsAPress)
{
    ASSERT_TRUE(PortalGlobalHotKeys::isOffered());
    PortalGlobalHotKeys hotKeys;
    QSignalSpy presses(&hotKeys, &GlobalHotKeys::hotKeyPressed);
    // Key code 17 gives t, and 0x0A00 is 0x0800 for ALT plus 0x0200 for SHIFT, hence ALT+SHIFT+t
    // below. In the second key 0x1100 is 0x1000 for CTRL plus 0x0100 for LOGO.
    const GlobalHotKeys::Registration registration
        = hotKeys.registerHotKey({.keyCode = 17, .modifiers = 0x0A00, .description = QStringLiteral("Open it")}, 1);
    // A ref of 0 means that the key was not registered.
    ASSERT_NE(registration.ref, 0u);
    const std::optional<portal::BoundShortcut> bound
        = boundAs(QStringLiteral("hotkey-1"), QStringLiteral("ALT+SHIFT+t"));
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->description, QStringLiteral("Open it"));
    // The desktop's words for the key it bound.
    EXPECT_TRUE(
        spinUntil([&] { return hotKeys.triggerDescription(registration.ref) == QStringLiteral("Alt+Shift+T"); }));

    ASSERT_EQ(portal::activate(QStringLiteral("hotkey-1")), 1);
    ASSERT_TRUE(spinUntil([&] { return presses.size() == 1; }));
    // The signal carries the caller's id, the second argument of registerHotKey(), and not the
    // ref. The id also forms the portal's name for the key, hotkey-1.
    EXPECT_EQ(presses.at(0).at(0).toUInt(), 1u);
    ASSERT_EQ(portal::activate(QStringLiteral("hotkey-1")), 1);
    EXPECT_TRUE(spinUntil([&] { return presses.size() == 2; })) << "one press per activation";

    // Another combination is bound anew, in the same session; the old one does nothing any more.
    hotKeys.unregisterHotKey(registration.ref);
    const GlobalHotKeys::Registration rebound
        = hotKeys.registerHotKey({.keyCode = 0, .modifiers = 0x1100, .description = QStringLiteral("Open it")}, 1);
    const std::optional<portal::BoundShortcut> again
        = boundAs(QStringLiteral("hotkey-1"), QStringLiteral("CTRL+LOGO+a"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->session, bound->session);
    EXPECT_TRUE(spinUntil([&] { return hotKeys.triggerDescription(rebound.ref) == QStringLiteral("Ctrl+Super+A"); }));
    hotKeys.unregisterHotKey(rebound.ref);
    // The portal still knows the shortcut and activates it, as the 1 shows. It is the hot key
    // object that has to ignore it.
    ASSERT_EQ(portal::activate(QStringLiteral("hotkey-1")), 1);
    // A key registered meanwhile under another id is the event to wait for: it comes after the activation.
    const GlobalHotKeys::Registration other = hotKeys.registerHotKey({.keyCode = 1, .modifiers = 0x1000}, 2);
    ASSERT_TRUE(boundAs(QStringLiteral("hotkey-2"), QStringLiteral("CTRL+s")));
    ASSERT_EQ(portal::activate(QStringLiteral("hotkey-2")), 1);
    // Two presses came from the first key. Had the unregistered one got through, it would be the
    // third entry, with id 1 in place of 2.
    ASSERT_TRUE(spinUntil([&] { return presses.size() == 3; }));
    EXPECT_EQ(presses.at(2).at(0).toUInt(), 2u) << "an unregistered key pressed";
    hotKeys.unregisterHotKey(other.ref);
}

TEST_F(PortalGlobalHotKeysTest, AnotherKeyTheDesktopReportsIsTheTrigger)
{
    PortalGlobalHotKeys hotKeys;
    const GlobalHotKeys::Registration registration = hotKeys.registerHotKey({.keyCode = 17, .modifiers = 0x0A00}, 1);
    ASSERT_TRUE(boundAs(QStringLiteral("hotkey-1"), QStringLiteral("ALT+SHIFT+t")));
    // The first description arrives after the binding. Waiting for it before the spy is made keeps
    // it out of the changes counted below.
    ASSERT_TRUE(spinUntil([&] { return !hotKeys.triggerDescription(registration.ref).isEmpty(); }));
    QSignalSpy changes(&hotKeys, &GlobalHotKeys::triggerDescriptionChanged);
    ASSERT_EQ(portal::setTriggerDescription(QStringLiteral("hotkey-1"), QStringLiteral("Ctrl+F9")), 1);
    ASSERT_TRUE(spinUntil([&] { return changes.size() == 1; }));
    // Unlike hotKeyPressed, this signal identifies the key by its ref.
    EXPECT_EQ(changes.at(0).at(0).toULongLong(), registration.ref);
    EXPECT_EQ(hotKeys.triggerDescription(registration.ref), QStringLiteral("Ctrl+F9"));
}

TEST_F(PortalGlobalHotKeysTest, APortalWithoutGlobalShortcutsIsNotOffered)
{
    ASSERT_TRUE(portal::setGlobalShortcutsOffered(false));
    EXPECT_FALSE(PortalGlobalHotKeys::isOffered());
    // Offered again within the same process, so isOffered() has to follow the portal's present
    // state and not an answer remembered from before.
    ASSERT_TRUE(portal::setGlobalShortcutsOffered(true));
    EXPECT_TRUE(PortalGlobalHotKeys::isOffered());
}

} // namespace
} // namespace quillbox
