/*
 * Measures and draws single lines with the font it is handed, leaving the painter's state as it
 * was.
 */
#include "Quillbox/library/ui/LibraryTextPainter.h"

#include "Quillbox/design/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quillbox::LibraryTextPainter {

QFont font(qreal pointSize, FontWeight weight, qreal tracking)
{
    const QFont base = Fonts::system(pointSize, weight);
    return tracking > 0 ? Fonts::tracked(base, tracking) : base;
}

qreal width(const QString &text, const QFont &font)
{
    // Rounded up, 41.2 to 42, so a rectangle of this width does not cut the text for a lost
    // fraction.
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}

qreal draw(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &color,
           Qt::Alignment alignment)
{
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, int(alignment | Qt::AlignVCenter | Qt::TextSingleLine), shown);
    painter.restore();
    // Measured on the shortened text and capped, as even the ellipsis can be wider than a very
    // narrow rectangle.
    return std::min(rect.width(), metrics.horizontalAdvance(shown));
}

} // namespace quillbox::LibraryTextPainter
