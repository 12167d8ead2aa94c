/*
 * Paints one symbol centred in a fixed square widget and asks the colour function again at each
 * paint.
 */
#include "Quillbox/insight/ui/SymbolLabel.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/SymbolIcon.h"

#include <QPainter>

#include <cmath>

namespace quillbox {

SymbolLabel::SymbolLabel(QString name, qreal pointSize, FontWeight weight, std::function<QColor(ColorScheme)> color,
                         QWidget *parent)
    : QWidget(parent)
    , m_name(std::move(name))
    , m_pointSize(pointSize)
    , m_weight(weight)
    , m_color(std::move(color))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolLabel::sizeHint() const
{
    // Rounded up so that the widget is never smaller than the symbol's box: 16.2 gives a side of
    // 17.
    const int side = int(std::ceil(SymbolIcon::boxSize(m_pointSize)));
    return {side, side};
}

void SymbolLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The colour function is called without a check, so it must not be empty.
    SymbolIcon::paintAt(painter, m_name, QRectF(rect()).center(), m_pointSize, m_color(Appearance::of(this)), m_weight);
}

} // namespace quillbox
