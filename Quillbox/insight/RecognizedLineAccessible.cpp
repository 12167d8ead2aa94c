/*
 * Answers questions about one line by asking the canvas at that moment, so no text, place or state
 * is stored here that could go stale. Requests for text, rectangle and state first pass isValid(),
 * since the interface can outlive both its line and its canvas. window() and parent() need the
 * canvas alone.
 */
#include "Quillbox/insight/RecognizedLineAccessible.h"

#include "Quillbox/insight/ImageTranslateCanvas.h"

namespace quillbox {

RecognizedLineAccessible::RecognizedLineAccessible(ImageTranslateCanvas *canvas, int line)
    : m_canvas(canvas)
    , m_line(line)
{
}

bool RecognizedLineAccessible::isValid() const
{
    return m_canvas && m_line < m_canvas->rectangles().size();
}

QWindow *RecognizedLineAccessible::window() const
{
    return m_canvas ? m_canvas->window()->windowHandle() : nullptr;
}

QAccessibleInterface *RecognizedLineAccessible::parent() const
{
    return m_canvas ? QAccessible::queryAccessibleInterface(m_canvas.data()) : nullptr;
}

QString RecognizedLineAccessible::text(QAccessible::Text kind) const
{
    if (!isValid())
        return {};
    const QString shown = m_canvas->shownText(m_line);
    if (kind == QAccessible::Name)
        return shown;
    if (kind == QAccessible::Description) {
        // The other text of the line, when it has one.
        const RecognizedText &box = m_canvas->rectangles().at(m_line);
        // For "Hallo" translated as "Hello", showing "Hello" gives the description "Hallo", and
        // the reverse; equal texts give none.
        const QString other = shown == box.original ? box.translated.value_or(QString()) : box.original;
        return other == shown ? QString() : other;
    }
    return {};
}

QRect RecognizedLineAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect local = m_canvas->lineRect(m_line);
    return QRect(m_canvas->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State RecognizedLineAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    state.selectable = true;
    const bool current = m_canvas->currentLine() == m_line;
    // Focus also needs the keyboard on the canvas, as in focusChild(); selection follows the
    // current line alone.
    state.focused = current && m_canvas->hasFocus();
    state.selected = current;
    state.invisible = !m_canvas->isVisible();
    return state;
}

} // namespace quillbox
