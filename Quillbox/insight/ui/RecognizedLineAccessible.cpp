/*
 * Describes a text line painted on the image canvas to assistive technology, as the line has no
 * widget of its own. Nothing is cached: every answer is read from the canvas by index, and an
 * index past the current list no longer exists.
 */
#include "Quillbox/insight/ui/RecognizedLineAccessible.h"

#include "Quillbox/insight/ui/ImageTranslateCanvas.h"

namespace quillbox {

RecognizedLineAccessible::RecognizedLineAccessible(ImageTranslateCanvas *canvas, int line)
    : PaintedItemAccessible(canvas, line)
{
}

ImageTranslateCanvas *RecognizedLineAccessible::canvas() const
{
    return static_cast<ImageTranslateCanvas *>(owner());
}

bool RecognizedLineAccessible::exists() const
{
    return index() < canvas()->rectangles().size();
}

QRect RecognizedLineAccessible::localRect() const
{
    return canvas()->lineRect(index());
}

QString RecognizedLineAccessible::text(QAccessible::Text kind) const
{
    // Checked first, because at() below needs an index within the list.
    if (!isValid())
        return {};
    const QString shown = canvas()->shownText(index());
    if (kind == QAccessible::Name)
        return shown;
    if (kind == QAccessible::Description) {
        // The other text of the line, when it has one.
        const RecognizedText &box = canvas()->rectangles().at(index());
        // With the original shown this is the translation, or empty without one; otherwise the
        // original. Identical texts give no description.
        const QString other = shown == box.original ? box.translated.value_or(QString()) : box.original;
        return other == shown ? QString() : other;
    }
    return {};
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
    const bool current = canvas()->currentLine() == index();
    // The current line stays selected when the canvas loses focus, but is no longer focused.
    state.focused = current && canvas()->hasFocus();
    state.selected = current;
    state.invisible = !canvas()->isVisible();
    return state;
}

} // namespace quillbox
