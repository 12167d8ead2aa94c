#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quillbox::test {

// Runs a desktop tool (xdotool, setxkbmap, xprop, ...) to its end while the event loop goes on, so the
// program's windows see each press and move as it happens. True when it exited with 0.
bool runTool(const QString &program, const QStringList &arguments);
// The same, giving what the tool printed (trimmed) when it exited with 0, else none.
std::optional<QString> toolOutput(const QString &program, const QStringList &arguments);

// xdotool with those arguments, run as runTool does.
bool xdotool(const QStringList &arguments);

} // namespace quillbox::test
