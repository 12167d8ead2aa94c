#include "Quillbox/platform/hotkey/X11GlobalHotKeys.h"

#include <gtest/gtest.h>

namespace quillbox {
namespace {

// The offscreen platform has no X connection, like a Wayland session without X11.
TEST(X11GlobalHotKeysTest, WithoutAnX11ConnectionNoKeyCanBeRegistered)
{
    X11GlobalHotKeys hotKeys;
    EXPECT_FALSE(hotKeys.isAvailable());
    const GlobalHotKeys::Registration registration = hotKeys.registerHotKey({.keyCode = 17, .modifiers = 0x0A00}, 1);
    EXPECT_EQ(registration.ref, 0u);
    EXPECT_EQ(registration.status, GlobalHotKeys::unavailable);
    hotKeys.unregisterHotKey(1);
}

} // namespace
} // namespace quillbox
