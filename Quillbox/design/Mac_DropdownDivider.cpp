/*
 * Draws a separator of fixed height that stretches sideways with its layout, looking up its colour
 * at each paint so that it follows the current appearance.
 */
#include "Quillbox/design/Mac_DropdownDivider.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Palette.h"

#include <QPainter>

namespace quillbox {

Mac_DropdownDivider::Mac_DropdownDivider(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Mac_DropdownDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::hairlineStroke().resolve(Appearance::of(this)));
}

} // namespace quillbox
