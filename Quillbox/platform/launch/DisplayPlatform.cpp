/*
 * Tries an X connection and, if it works, steers Qt to xcb through an environment variable, which
 * has to be set before the application object reads it and is removed afterwards.
 */
#include "Quillbox/platform/launch/DisplayPlatform.h"

#include <xcb/xcb.h>

namespace quillbox {

namespace {

// Whether the X display DISPLAY names takes a connection.
bool xDisplayAnswers()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    xcb_connection_t *const connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    // xcb_connect returns an object even when it fails, so it is released either way.
    xcb_disconnect(connection);
    return answers;
}

} // namespace

DisplayPlatform::Choice DisplayPlatform::chooseBeforeApplication()
{
    // A variable set to an empty value counts as the user's choice too.
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return Choice::UsersOwn;
    if (!xDisplayAnswers())
        return Choice::WithoutX11;
    qputenv("QT_QPA_PLATFORM", "xcb");
    return Choice::X11;
}

void DisplayPlatform::applicationStarted(Choice choice)
{
    if (choice == Choice::X11)
        qunsetenv("QT_QPA_PLATFORM");
}

QString DisplayPlatform::withoutX11Notice()
{
    return QStringLiteral(
        "No X display: Quillbox runs on Wayland, where the writing checker, the selection and write-back "
        "in other applications, the screen capture and placing the popup need X11 and do not work; the hot "
        "key works only where the desktop portal offers global shortcuts");
}

} // namespace quillbox
