#include "Quillbox/platform/language/XkbInputSources.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

bool setLayouts(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("setxkbmap"), arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The session's layouts as a user sets them; the first layout stays "us", so other tests typing
// into the same display are not affected.
TEST(XkbInputSources, ReadsTheSessionsLayoutsAndTheirLanguages)
{
    ASSERT_TRUE(setLayouts({"-layout", "us,de,ru", "-variant", ",neo,"}));
    XkbInputSources sources;
    const QList<InputSource> enabled = sources.enabledInputSources();
    ASSERT_EQ(enabled.size(), 3);
    EXPECT_EQ(enabled.at(0).identifier, QStringLiteral("us"));
    EXPECT_EQ(enabled.at(0).languages.value(0), QStringLiteral("en"));
    EXPECT_EQ(enabled.at(1).identifier, QStringLiteral("de(neo)"));
    EXPECT_EQ(enabled.at(1).languages.value(0), QStringLiteral("de"));
    EXPECT_EQ(enabled.at(2).languages.value(0), QStringLiteral("ru"));
    const std::optional<InputSource> current = sources.currentInputSource();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->identifier, QStringLiteral("us"));

    // A layout removed by the user is gone at the next call.
    ASSERT_TRUE(setLayouts({"-layout", "us"}));
    EXPECT_EQ(sources.enabledInputSources().size(), 1);
}

} // namespace
} // namespace quillbox
