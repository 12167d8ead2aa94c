#pragma once

#include <QStringList>

namespace quillbox {

// The launch arguments after the program's name, as the application object left them, taken out
// of the process's memory: every local user can read that memory (/proc/PID/cmdline), and a
// sign-in link carries its token. argc becomes 1, so the application's own list of arguments holds
// the program alone from then on. Called once, after the application object was made.
QStringList takeLaunchArguments(int &argc, char **argv);

} // namespace quillbox
