/*
 * Presents the canvas to assistive tools as a list with one child interface per recognised line.
 * install() registers the factory through which Qt obtains this interface for a canvas. Focus and
 * hit-testing both end in child(), which makes a line's interface on first use and keeps its id in
 * m_lines. A line interface holds only a position, so it stays usable when the rectangles change.
 */
#include "Quillbox/insight/ImageTranslateCanvasAccessible.h"

#include "Quillbox/insight/ImageTranslateCanvas.h"
#include "Quillbox/insight/RecognizedLineAccessible.h"

namespace quillbox {

namespace {

QAccessibleInterface *canvasFactory(const QString &, QObject *object)
{
    if (auto *canvas = qobject_cast<ImageTranslateCanvas *>(object))
        return new ImageTranslateCanvasAccessible(canvas);
    // Null tells Qt that this factory does not handle the object.
    return nullptr;
}

} // namespace

ImageTranslateCanvasAccessible::ImageTranslateCanvasAccessible(ImageTranslateCanvas *canvas)
    : QAccessibleWidget(canvas, QAccessible::List)
{
}

ImageTranslateCanvasAccessible::~ImageTranslateCanvasAccessible()
{
    // child() registered these interfaces itself, so they are released here together with the
    // list.
    for (const QAccessible::Id id : std::as_const(m_lines))
        QAccessible::deleteAccessibleInterface(id);
}

void ImageTranslateCanvasAccessible::install()
{
    // The static local runs its lambda on the first call only, so repeated calls register one
    // factory.
    static const bool installed = [] {
        QAccessible::installFactory(&canvasFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

ImageTranslateCanvas *ImageTranslateCanvasAccessible::canvas() const
{
    return static_cast<ImageTranslateCanvas *>(widget());
}

int ImageTranslateCanvasAccessible::childCount() const
{
    return int(canvas()->rectangles().size());
}

QAccessibleInterface *ImageTranslateCanvasAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    auto found = m_lines.constFind(index);
    // A cached id is reused even after the rectangles were replaced; the range check above keeps
    // out positions past the new end.
    if (found == m_lines.constEnd())
        found = m_lines.insert(index,
                               QAccessible::registerAccessibleInterface(new RecognizedLineAccessible(canvas(), index)));
    return QAccessible::accessibleInterface(*found);
}

int ImageTranslateCanvasAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *line = dynamic_cast<const RecognizedLineAccessible *>(child);
    // A line past the end of a shortened list has no index.
    return line && line->isValid() ? line->line() : -1;
}

QAccessibleInterface *ImageTranslateCanvasAccessible::focusChild() const
{
    const std::optional<int> current = canvas()->currentLine();
    return canvas()->hasFocus() && current ? child(*current) : nullptr;
}

QAccessibleInterface *ImageTranslateCanvasAccessible::childAt(int x, int y) const
{
    const QPoint local = canvas()->mapFromGlobal(QPoint(x, y));
    // Later lines lie over earlier ones.
    for (int line = childCount() - 1; line >= 0; --line) {
        if (canvas()->lineRect(line).contains(local))
            return child(line);
    }
    return nullptr;
}

} // namespace quillbox
