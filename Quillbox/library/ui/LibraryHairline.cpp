/*
 * Fixes one side of the widget at 1 and leaves the other to the layout; the colour is resolved at
 * each paint, so a new appearance needs only a repaint.
 */
#include "Quillbox/library/ui/LibraryHairline.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Palette.h"

#include <QPainter>

namespace quillbox {

LibraryHairline::LibraryHairline(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
{
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LibraryHairline::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Palette::hairlineStroke().resolve(Appearance::of(this)));
}

} // namespace quillbox
