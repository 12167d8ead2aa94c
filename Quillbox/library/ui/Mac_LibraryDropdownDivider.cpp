#include "Quillbox/library/ui/Mac_LibraryDropdownDivider.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Palette.h"

#include <QPainter>

namespace quillbox {

Mac_LibraryDropdownDivider::Mac_LibraryDropdownDivider(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(11);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Mac_LibraryDropdownDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, 5, width(), 1), Palette::hairlineStroke().resolve(Appearance::of(this)));
}

} // namespace quillbox
