/*
 * Drives a running program from outside, as a user at the desktop would. Window lookups, clicks
 * and keys go through xdotool, while controls are found by walking the accessibility tree of the
 * process. A control's accessible frame supplies the point to click, and the waiting functions
 * repeat their lookup because elements may appear, move or vanish between polls.
 */
#include "support/ProgramOnDesktop.h"

#include "support/RunTool.h"
#include "support/SpinUntil.h"

#include <QHash>

namespace quillbox::test {

QStringList shownWindows(qint64 pid, const QString &title)
{
    return toolOutput(QStringLiteral("xdotool"),
                      {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"), QString::number(pid),
                       QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title})
        .value_or(QString())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool popupIsMapped(qint64 pid)
{
    // The name is a pattern, so the anchors keep out windows whose title merely contains the word.
    return !shownWindows(pid, QStringLiteral("^Quillbox$")).isEmpty();
}

QRect windowFrame(const QString &window)
{
    const QString shell = toolOutput(QStringLiteral("xdotool"),
                                     {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window})
                              .value_or(QString());
    QHash<QString, int> values;
    for (const QString &line : shell.split(QLatin1Char('\n'))) {
        const QStringList pair = line.split(QLatin1Char('='));
        // Takes lines such as "WIDTH=24". If the tool fails there are no pairs, every lookup gives
        // 0 and the frame is empty.
        if (pair.size() == 2)
            values.insert(pair[0], pair[1].toInt());
    }
    return QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
}

QString activeWindow()
{
    return toolOutput(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).value_or(QString());
}

// Recognises the icon by size alone: the first visible window of the process no larger than 32 by
// 32. The empty title pattern matches every name, and the check for an empty frame skips windows
// whose geometry could not be read.
std::optional<QRect> trayIconFrame(qint64 pid)
{
    for (const QString &window : shownWindows(pid, QString())) {
        const QRect frame = windowFrame(window);
        if (frame.width() <= 32 && frame.height() <= 32 && !frame.isEmpty())
            return frame;
    }
    return std::nullopt;
}

bool clickAt(const QPoint &point)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
}

std::optional<Mac_AXElement> findElement(qint64 pid, const std::function<bool(const Mac_AXElement &)> &matches)
{
    for (const Mac_AXElement &application : Mac_AXElement::desktop().children()) {
        if (application.processId() != pid)
            continue;
        QList<Mac_AXElement> pending = application.children();
        // Walks breadth first, taking from the front and adding children at the back, so a match
        // nearer the top wins. The limit of 400 elements per application bounds the time spent on
        // a large tree, and a control beyond it is reported as not found.
        for (int seen = 0; !pending.isEmpty() && seen < 400; ++seen) {
            const Mac_AXElement element = pending.takeFirst();
            if (matches(element))
                return element;
            pending.append(element.children());
        }
    }
    return std::nullopt;
}

AccessibleControl popupEditor()
{
    return {QStringLiteral("text"), QStringLiteral("Text to translate")};
}

AccessibleControl popupTranslateButton()
{
    return {QStringLiteral("push button"), QStringLiteral("Translate")};
}

AccessibleControl popupExplainButton()
{
    return {QStringLiteral("push button"), QStringLiteral("Explain - chat with AI about how natives use this")};
}

AccessibleControl popupRoot()
{
    return {QStringLiteral("filler"), QStringLiteral("Translator")};
}

AccessibleControl libraryWindow()
{
    return QStringLiteral("Library");
}

std::optional<Mac_AXElement> elementNamed(qint64 pid, const AccessibleControl &control)
{
    return findElement(pid, [&](const Mac_AXElement &element) {
        // An empty role matches any role, leaving the name to decide.
        return element.name() == control.name && (control.role.isEmpty() || element.roleName() == control.role);
    });
}

bool clickElementNamed(qint64 pid, const AccessibleControl &control)
{
    const std::optional<Mac_AXElement> element = elementNamed(pid, control);
    const std::optional<QRect> frame = element ? element->frame() : std::nullopt;
    return frame && !frame->isEmpty() && clickAt(frame->center());
}

bool clickUntil(qint64 pid, const AccessibleControl &control, const std::function<bool()> &done,
                std::chrono::milliseconds timeout)
{
    return spinUntil(
        [&] {
            // Checked before each click, so a control whose effect has already come about is not
            // pressed again.
            if (done())
                return true;
            clickElementNamed(pid, control);
            // Gives the click five seconds to take effect before the outer wait tries again. The
            // click's own result is ignored, because the control may not exist yet and a later
            // round looks it up afresh.
            return spinUntil(done, std::chrono::seconds(5));
        },
        timeout);
}

bool clickElement(qint64 pid, const AccessibleControl &control)
{
    std::optional<QRect> frame;
    // Waits for a frame with an area, since an element can be listed before it is laid out; the
    // click itself is made once.
    spinUntil(
        [&] {
            const std::optional<Mac_AXElement> element = elementNamed(pid, control);
            frame = element ? element->frame() : std::nullopt;
            return frame && !frame->isEmpty();
        },
        std::chrono::seconds(30));
    return frame && !frame->isEmpty() && clickAt(frame->center());
}

std::optional<QRect> settledFrame(qint64 pid, const AccessibleControl &control)
{
    std::optional<QRect> last;
    std::optional<QRect> settled;
    spinUntil(
        [&] {
            const std::optional<Mac_AXElement> element = elementNamed(pid, control);
            const std::optional<QRect> frame = element ? element->frame() : std::nullopt;
            // Settled means two successive looks gave the same frame: y positions 0, 40, 40 settle
            // on the third look. A look that finds no element clears the last frame, so the
            // comparison starts over.
            if (frame && frame == last)
                settled = frame;
            last = frame;
            return settled.has_value();
        },
        std::chrono::seconds(30));
    return settled;
}

bool isFocused(qint64 pid, const AccessibleControl &control)
{
    const std::optional<Mac_AXElement> element = elementNamed(pid, control);
    return element && element->states().focused;
}

bool translateInPopup(qint64 pid, const QString &text)
{
    const AccessibleControl input = popupEditor();
    const auto holdsText = [&] {
        const std::optional<Mac_AXElement> editor = elementNamed(pid, input);
        return editor && editor->text() == text;
    };
    // The order matters, because xdotool sends keys to whatever holds the focus. The editor must
    // be focused first, Ctrl+A makes the typing replace any earlier text, and Ctrl+Return waits
    // until the editor holds exactly the text, as typed keys arrive with a delay. The first step
    // to fail ends the chain with false.
    return spinUntil([&] { return isFocused(pid, input); }, std::chrono::seconds(30))
        && xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")})
        && xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text})
        && spinUntil(holdsText, std::chrono::seconds(30))
        && xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Return")});
}

} // namespace quillbox::test
