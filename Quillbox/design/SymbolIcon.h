#pragma once

#include "Quillbox/design/FontWeight.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace quillbox {

// The symbols the views name ("xmark", "chevron.down", ...), drawn from our own SVGs and tinted when painted.
// A symbol "at font size N" sits in a square box of boxSize(N); heavier weights draw thicker lines.
class SymbolIcon
{
public:
    static bool exists(const QString &name);
    static QStringList names();

    static qreal boxSize(qreal pointSize);

    // Paints the symbol centred in rect, as large as fits, in color. Unknown names paint nothing and return false.
    static bool paint(QPainter &painter, const QString &name, const QRectF &rect, const QColor &color,
                      FontWeight weight = FontWeight::regular);
    // The symbol at a font size, centred in the box of that size around center.
    static bool paintAt(QPainter &painter, const QString &name, const QPointF &center, qreal pointSize,
                        const QColor &color, FontWeight weight = FontWeight::regular);
    // The tinted symbol as an image of side x devicePixelRatio pixels; a null image for unknown names.
    static QImage image(const QString &name, qreal side, const QColor &color, FontWeight weight = FontWeight::regular,
                        qreal devicePixelRatio = 1.0);
};

} // namespace quillbox
