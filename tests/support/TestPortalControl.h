#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

namespace quillbox::test {

// The desktop portal backend of the Wayland test session (scripts/headless-desktop --wayland), which the
// real xdg-desktop-portal forwards GlobalShortcuts and Screenshot to: what the desktop would do, on the
// test's word. Each call blocks until the backend has answered; false when it did not.
namespace TestPortalControl {

// Whether the portal offers GlobalShortcuts from the next call on (the running portal is restarted to
// read it), as KDE Plasma and GNOME 48 do, or offers none, as GNOME 43 to 47 do. Bindings made so far are
// forgotten.
bool setGlobalShortcutsOffered(bool offered);

// The user presses and lets go of the key bound under that id: Activated, then Deactivated, go to every
// session that bound it. How many sessions that was; -1 when the backend did not answer.
int activate(const QString &shortcutId);

// The user gives the shortcut another key in the desktop's settings: ShortcutsChanged goes to every
// session that bound it, and later bindings of the id report that trigger too. How many sessions; -1 on
// no answer.
int setTriggerDescription(const QString &shortcutId, const QString &trigger);

struct BoundShortcut {
    QString session;
    QString id;
    QString description;
    QString preferredTrigger;
    QString triggerDescription;
};
// Every shortcut bound now, in every session.
QList<BoundShortcut> shortcuts();

// What Screenshot answers from now on: a PNG's absolute path (the picture taken), "cancel" (the user
// closed the picker) or "refuse" (the desktop did not allow it, the default).
bool setScreenshotResult(const QString &result);
// The options of every Screenshot request so far, oldest first.
QList<QVariantMap> screenshotRequests();

// Forgets sessions, triggers, requests and the screenshot result; GlobalShortcuts stays as it is.
bool reset();

} // namespace TestPortalControl

} // namespace quillbox::test
