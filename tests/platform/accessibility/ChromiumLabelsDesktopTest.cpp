#include "Quillbox/platform/accessibility/Mac_FocusedFieldSnapshot.h"
#include "support/ChromiumPage.h"
#include "support/SpinUntil.h"

#include <gtest/gtest.h>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

// A field labelled only by the kind a web page gives it is refused unread, as a labelled one is.
TEST(ChromiumLabelsDesktopTest, ARoleDescriptionNamingCardDataRefusesTheField)
{
    if (!test::ChromiumPage::installed())
        GTEST_SKIP() << "chromium is not installed";
    test::ChromiumPage page;
    ASSERT_TRUE(page.start("<!doctype html><html><body><textarea autofocus aria-roledescription=\"card number\" "
                           "rows=4 cols=40></textarea></body></html>"));
    std::optional<Mac_FocusedFieldSnapshot> snapshot;
    ASSERT_TRUE(test::spinUntil(
        [&] {
            snapshot = Mac_FocusedFieldSnapshot::capture();
            return snapshot && snapshot->isTextRole && snapshot->element.states().multiLine;
        },
        30s));
    EXPECT_TRUE(snapshot->refusedUnread);
    EXPECT_TRUE(snapshot->value.isEmpty());
}

} // namespace
