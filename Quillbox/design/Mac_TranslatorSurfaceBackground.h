#pragma once

#include "Quillbox/design/ColorScheme.h"

#include <QRectF>

class QPainter;
class QWidget;

namespace quillbox {

// The frosted, faintly coloured backdrop of the large surfaces, inside a rounded rectangle (radius 16 in use).
class Mac_TranslatorSurfaceBackground
{
public:
    explicit Mac_TranslatorSurfaceBackground(qreal cornerRadius);

    // Material, tint and gradient, back to front.
    void paint(QPainter &painter, const QRectF &rect, ColorScheme colorScheme) const;
    qreal cornerRadius() const { return m_cornerRadius; }
    // The radius a surface drawn on the widget rounds its corners to: cornerRadius where its window
    // lets what lies behind show through the corners, 0 in an opaque window, whose corners would
    // otherwise show black or the window's own background.
    static qreal cornerRadiusIn(const QWidget *surface, qreal cornerRadius);

private:
    qreal m_cornerRadius;
};

} // namespace quillbox
