#pragma once

#include <QString>
#include <QStringList>

namespace quillbox::test {

// Runs a desktop tool (xdotool, setxkbmap, xprop, ...) to its end while the event loop goes on, so the
// program's windows see each press and move as it happens. True when it exited with 0.
bool runTool(const QString &program, const QStringList &arguments);

// xdotool with those arguments, run as runTool does.
bool xdotool(const QStringList &arguments);

} // namespace quillbox::test
