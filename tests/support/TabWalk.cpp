#include "support/TabWalk.h"

#include "support/ProgramOnDesktop.h"
#include "support/RunTool.h"
#include "support/SpinUntil.h"

#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace quillbox::test {

namespace {

// Roles whose members are reached by arrows once one of them has the keyboard.
bool isGroupedRole(const QString &role)
{
    static const QSet<QString> grouped{QStringLiteral("page tab"),        QStringLiteral("list item"),
                                       QStringLiteral("menu item"),       QStringLiteral("check menu item"),
                                       QStringLiteral("radio menu item"), QStringLiteral("radio button"),
                                       QStringLiteral("tree item"),       QStringLiteral("table cell")};
    return grouped.contains(role);
}

TabWalk::Stop stopOf(const Mac_AXElement &element)
{
    return {element, element.roleName().value_or(QString()), element.name().value_or(QString())};
}

// The shown elements below the root, breadth first; what is not showing hides its children too.
QList<Mac_AXElement> shownBelow(const Mac_AXElement &root, int limit = 1500)
{
    QList<Mac_AXElement> shown;
    QList<Mac_AXElement> pending = root.children();
    while (!pending.isEmpty() && shown.size() < limit) {
        const Mac_AXElement element = pending.takeFirst();
        if (!element.states().showing)
            continue;
        shown.append(element);
        pending.append(element.children());
    }
    return shown;
}

// Where the keyboard is inside a focused element: a focused item of a group, or the focused child
// of an element that cannot take the keyboard itself and only hands it on (a field's frame around
// its editor); none when the keyboard is on the element itself.
std::optional<Mac_AXElement> focusedChild(const Mac_AXElement &element, const Mac_AXElement::States &states)
{
    const QList<Mac_AXElement> children = element.children();
    for (qsizetype i = 0; i < std::min<qsizetype>(children.size(), 200); ++i) {
        const Mac_AXElement &child = children.at(i);
        if (child.states().focused && (!states.focusable || isGroupedRole(child.roleName().value_or(QString()))))
            return child;
    }
    return std::nullopt;
}

// An item view says its current item is focused even while the view itself is not: an item counts
// only inside a focused group, and there it is where the keyboard is rather than its group. A
// widget that hands its keyboard to a control inside it says it is focused too: the keyboard is on
// that control, where a screen reader hears the focus land.
std::optional<Mac_AXElement> focusedBelow(const Mac_AXElement &root)
{
    QList<Mac_AXElement> pending = root.children();
    for (int seen = 0; !pending.isEmpty() && seen < 1500; ++seen) {
        Mac_AXElement element = pending.takeFirst();
        const Mac_AXElement::States states = element.states();
        if (states.focused) {
            if (isGroupedRole(element.roleName().value_or(QString())) && !element.parent().states().focused)
                continue;
            for (int depth = 0; depth < 20; ++depth) {
                const std::optional<Mac_AXElement> inner = focusedChild(element, element.states());
                if (!inner)
                    break;
                element = *inner;
            }
            return element;
        }
        if (states.showing)
            pending.append(element.children());
    }
    return std::nullopt;
}

// What has the keyboard once two reads in a row agree: a read that crosses a focus change may see
// neither the old control focused nor the new one.
std::optional<Mac_AXElement> settledFocus(const Mac_AXElement &root, const std::optional<Mac_AXElement> &before)
{
    std::optional<std::optional<Mac_AXElement>> last;
    std::optional<Mac_AXElement> settled;
    spinUntil(
        [&] {
            const std::optional<Mac_AXElement> now = focusedBelow(root);
            const bool agrees = last && *last == now;
            last = now;
            settled = now;
            return agrees && now != before;
        },
        std::chrono::seconds(3));
    return settled;
}

} // namespace

TabWalk TabWalk::walk(qint64 pid, const AccessibleControl &root, int maxPresses)
{
    std::optional<Mac_AXElement> top;
    spinUntil(
        [&] {
            top = elementNamed(pid, root);
            return top.has_value();
        },
        std::chrono::seconds(30));
    return top ? TabWalk::walk(*top, maxPresses) : TabWalk();
}

TabWalk TabWalk::walk(const Mac_AXElement &root, int maxPresses)
{
    TabWalk walk;
    if (root.isNull())
        return walk;
    walk.rootFound = true;
    const std::optional<Mac_AXElement> top = root;

    std::optional<Mac_AXElement> focus = settledFocus(*top, Mac_AXElement());
    if (focus)
        walk.stops.append(stopOf(*focus));
    for (int press = 0; press < maxPresses; ++press) {
        if (!xdotool({QStringLiteral("key"), QStringLiteral("Tab")}))
            break;
        focus = settledFocus(*top, focus);
        if (!focus) {
            ++walk.silentStops;
            continue;
        }
        if (!walk.stops.isEmpty() && *focus == walk.stops.first().element) {
            walk.cameBack = true;
            break;
        }
        walk.stops.append(stopOf(*focus));
    }

    QSet<_AtspiAccessible *> reached;
    QSet<_AtspiAccessible *> reachedGroups;
    for (const Stop &stop : std::as_const(walk.stops)) {
        reached.insert(stop.element.object());
        reachedGroups.insert(stop.element.parent().object());
        if (isUnspeakableName(stop.name))
            walk.unnamed.append(stop);
    }
    for (const Mac_AXElement &element : shownBelow(*top)) {
        const Stop control = stopOf(element);
        if (!isActionableRole(control.role) || !element.states().enabled)
            continue;
        if (control.role == QStringLiteral("text") && !element.states().editable)
            continue;
        const bool wasReached = reached.contains(element.object())
            || (isGroupedRole(control.role) && reachedGroups.contains(element.parent().object()));
        if (!wasReached)
            walk.unreached.append(control);
        if (!reached.contains(element.object()) && isUnspeakableName(control.name))
            walk.unnamed.append(control);
    }
    return walk;
}

bool TabWalk::isActionableRole(const QString &role)
{
    static const QSet<QString> actionable{
        QStringLiteral("push button"),   QStringLiteral("toggle button"), QStringLiteral("check box"),
        QStringLiteral("combo box"),     QStringLiteral("text"),          QStringLiteral("entry"),
        QStringLiteral("password text"), QStringLiteral("slider"),        QStringLiteral("spin button"),
        QStringLiteral("link"),          QStringLiteral("menu button")};
    return actionable.contains(role) || isGroupedRole(role);
}

bool TabWalk::isUnspeakableName(const QString &name)
{
    static const QRegularExpression identifier(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_-]*(\\.[A-Za-z0-9_-]+)+$|^[A-Za-z0-9]*_[A-Za-z0-9_]*$"));
    const QString spoken = name.trimmed();
    return spoken.isEmpty() || identifier.match(spoken).hasMatch();
}

bool TabWalk::isClean() const
{
    return rootFound && cameBack && silentStops == 0 && unreached.isEmpty() && unnamed.isEmpty();
}

int TabWalk::indexOf(const AccessibleControl &control) const
{
    for (qsizetype i = 0; i < stops.size(); ++i) {
        if (stops.at(i).name == control.name && (control.role.isEmpty() || stops.at(i).role == control.role))
            return int(i);
    }
    return -1;
}

QString TabWalk::outOfOrder(const QList<AccessibleControl> &order) const
{
    QString text;
    int previous = -1;
    for (const AccessibleControl &control : order) {
        const int at = indexOf(control);
        if (at <= previous)
            text += QStringLiteral("  %1 \"%2\" %3\n")
                        .arg(control.role, control.name,
                             at < 0 ? QStringLiteral("never focused") : QStringLiteral("out of place"));
        previous = std::max(previous, at);
    }
    return text;
}

QString TabWalk::report() const
{
    const auto line = [](const Stop &stop) { return QStringLiteral("  %1 \"%2\"\n").arg(stop.role, stop.name); };
    QString text;
    if (!rootFound)
        return QStringLiteral("the window to walk was not found\n");
    text += QStringLiteral("stops:\n");
    for (const Stop &stop : stops)
        text += line(stop);
    if (!cameBack)
        text += QStringLiteral("focus never came back to where it started\n");
    if (silentStops > 0)
        text += QStringLiteral("%1 press(es) left nothing shown focused\n").arg(silentStops);
    if (!unreached.isEmpty())
        text += QStringLiteral("never focused:\n");
    for (const Stop &stop : unreached)
        text += line(stop);
    if (!unnamed.isEmpty())
        text += QStringLiteral("no name to speak:\n");
    for (const Stop &stop : unnamed)
        text += line(stop);
    return text;
}

} // namespace quillbox::test
