#pragma once

#include "Quillbox/platform/accessibility/Mac_AXElement.h"
#include "support/AccessibleControl.h"

#include <QList>
#include <QString>

namespace quillbox::test {

// A window walked with Tab, as a keyboard user goes through it, read over AT-SPI as a screen reader
// hears it: where focus lands after each press, which controls it never reaches, and which speak no
// name a person could use.
class TabWalk
{
public:
    // A control as the walk found it.
    struct Stop {
        Mac_AXElement element;
        QString role;
        QString name;
    };

    // Presses Tab in the active window, from whatever has the keyboard, until focus comes back to
    // where it started or maxPresses ran out, reading the process's tree below its element that
    // matches root after each press; then gathers the shown, enabled controls below root.
    static TabWalk walk(qint64 pid, const AccessibleControl &root, int maxPresses = 80);
    // The same below an element already found (a window whose name is not known).
    static TabWalk walk(const Mac_AXElement &root, int maxPresses = 80);

    // Roles a user acts on: buttons, boxes, editable fields, menu items, tabs, list items, links.
    static bool isActionableRole(const QString &role);
    // A name no one would want to hear: empty, or an identifier ("translate.button", "send_button").
    static bool isUnspeakableName(const QString &name);

    // Where the keyboard went, in order, the first stop being where it started.
    QList<Stop> stops;
    // Presses after which nothing below root had the keyboard: a control the tree does not show.
    int silentStops = 0;
    // Focus came back to the first stop.
    bool cameBack = false;
    // Shown, enabled, actionable controls no press reached. A control of a group moved through by
    // arrows (tabs, list items, menu items, radio buttons) counts as reached when one of its group was.
    QList<Stop> unreached;
    // Stops and actionable controls with an unspeakable name.
    QList<Stop> unnamed;
    // False when root was not found.
    bool rootFound = false;

    // All of the above hold: root found, focus came back, no silent stop, none unreached or unnamed.
    bool isClean() const;
    // The stops and every finding, one a line, for a failure message.
    QString report() const;
    // The stop of that name, role too when given; -1 when focus never landed there.
    int indexOf(const AccessibleControl &control) const;
    // Empty when focus landed on each control after the one before it in order; else what did not.
    QString outOfOrder(const QList<AccessibleControl> &order) const;
};

} // namespace quillbox::test
