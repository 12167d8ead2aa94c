#include "Quillbox/platform/hotkey/PortalGlobalHotKeys.h"

#include <gtest/gtest.h>

namespace quillbox {
namespace {

// The preferred triggers the program asks the desktop portal for, in the portal's shortcut form.
TEST(PortalTriggerTest, ACombinationReadsAsThePortalsShortcutForm)
{
    struct Case {
        GlobalHotKeys::Key key;
        const char *trigger;
    };
    const Case cases[] = {
        {{.keyCode = 17, .modifiers = 0x0A00}, "ALT+SHIFT+t"},
        {{.keyCode = 0, .modifiers = 0x1100}, "CTRL+LOGO+a"},
        {{.keyCode = 49, .modifiers = 0x1000}, "CTRL+space"},
        {{.keyCode = 36, .modifiers = 0x0800}, "ALT+Return"},
        {{.keyCode = 96, .modifiers = 0x1A00}, "CTRL+ALT+SHIFT+F5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PortalGlobalHotKeys::triggerOf(c.key), QString::fromLatin1(c.trigger));
}

} // namespace
} // namespace quillbox
