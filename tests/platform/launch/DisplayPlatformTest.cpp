#include "Quillbox/platform/launch/DisplayPlatform.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

// Where no X display answers, or the user chose a platform, the toolkit is left to its own choice. (An X
// display that answers, Xwayland's, makes the program an X11 client: the Wayland desktop tests show it.)
TEST(DisplayPlatform, WithoutAnXDisplayOrWithTheUsersOwnChoiceNothingIsChosen)
{
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("DISPLAY");
    EXPECT_EQ(DisplayPlatform::chooseBeforeApplication(), DisplayPlatform::Choice::WithoutX11);
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));

    // A display that does not answer is no X display.
    QTemporaryDir nowhere;
    qputenv("DISPLAY", QFile::encodeName(nowhere.filePath(QStringLiteral("no-server"))) + ":0");
    EXPECT_EQ(DisplayPlatform::chooseBeforeApplication(), DisplayPlatform::Choice::WithoutX11);
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));

    qputenv("QT_QPA_PLATFORM", "wayland");
    EXPECT_EQ(DisplayPlatform::chooseBeforeApplication(), DisplayPlatform::Choice::UsersOwn);
    DisplayPlatform::applicationStarted(DisplayPlatform::Choice::UsersOwn);
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("wayland"));
}

} // namespace
