#pragma once

#include "Quillbox/platform/accessibility/Mac_AXElement.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quillbox::test {

// The real program's windows and accessibility tree, as a user and a screen reader find them
// inside the headless desktop. Every call names the program's process, so that two running copies
// are told apart.

// The process's shown windows with that title (a regular expression), one id each.
QStringList shownWindows(qint64 pid, const QString &title);

// The program's popup, the window titled "Quillbox", is shown.
bool popupIsMapped(qint64 pid);

// The program's tray icon: its small shown window inside the tray.
std::optional<QRect> trayIconFrame(qint64 pid);

// A left click at that point of the screen.
bool clickAt(const QPoint &point);

// The first element of the process's accessibility tree that matches, breadth first.
std::optional<Mac_AXElement> findElement(qint64 pid, const std::function<bool(const Mac_AXElement &)> &matches);
std::optional<Mac_AXElement> elementNamed(qint64 pid, const QString &name);

// Clicks the centre of the process's element of that name; false when there is none on screen.
bool clickElementNamed(qint64 pid, const QString &name);

} // namespace quillbox::test
