#pragma once

#include <QStringList>

namespace quillbox {

// The program's own links among the launch arguments (quillbox: URLs), taken out of the process's
// memory before the application object is made: every local user can read that memory
// (/proc/PID/cmdline), and a sign-in link carries its token. Each link's bytes are blanked and it
// leaves argv and argc; every other argument (Qt's own options among them) stays, in its order, for
// the application object. Called once, first thing in main.
QStringList takeLaunchArguments(int &argc, char **argv);

} // namespace quillbox
