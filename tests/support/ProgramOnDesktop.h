#pragma once

#include "Quillbox/platform/accessibility/Mac_AXElement.h"
#include "support/AccessibleControl.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace quillbox::test {

// The real program's windows and accessibility tree, as a user and a screen reader find them
// inside the headless desktop. Every call names the program's process, so that two running copies
// are told apart.

// The process's shown windows with that title (a regular expression), one id each.
QStringList shownWindows(qint64 pid, const QString &title);

// A window's frame on the screen, as the X server reports it; empty when it is gone.
QRect windowFrame(const QString &window);

// The window the window manager reports active, by the id shownWindows gives; empty when none is.
QString activeWindow();

// The program's popup, the window titled "Quillbox", is shown.
bool popupIsMapped(qint64 pid);

// The program's tray icon: its small shown window inside the tray.
std::optional<QRect> trayIconFrame(qint64 pid);

// A left click at that point of the screen.
bool clickAt(const QPoint &point);

// The popup's controls as a screen reader finds them.
AccessibleControl popupEditor();
AccessibleControl popupTranslateButton();
AccessibleControl popupExplainButton();
AccessibleControl popupRoot();
// The library window, as it is called once the popup's menu has closed.
AccessibleControl libraryWindow();

// The first element of the process's accessibility tree that matches, breadth first.
std::optional<Mac_AXElement> findElement(qint64 pid, const std::function<bool(const Mac_AXElement &)> &matches);
std::optional<Mac_AXElement> elementNamed(qint64 pid, const AccessibleControl &control);

// Clicks the centre of the process's element; false when there is none on screen.
bool clickElementNamed(qint64 pid, const AccessibleControl &control);

// Clicks the process's element until done holds: its window may be placed late, or
// grow and move, so a click may land where it just was. False when done never held in time.
bool clickUntil(qint64 pid, const AccessibleControl &control, const std::function<bool()> &done,
                std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Clicks the centre of the process's element once it is on screen.
bool clickElement(qint64 pid, const AccessibleControl &control);

// The element's frame once two reads in a row agree: a window moves as it grows.
std::optional<QRect> settledFrame(qint64 pid, const AccessibleControl &control);

// The process's element has the keyboard.
bool isFocused(qint64 pid, const AccessibleControl &control);

// Types the text over what the popup's editor holds, once the editor has the keyboard, and
// translates it with Ctrl+Return; false when the editor never had the keyboard or the text.
bool translateInPopup(qint64 pid, const QString &text);

} // namespace quillbox::test
