#pragma once

#include "Quillbox/design/ColorScheme.h"

#include <QRectF>

class QPainter;

namespace quillbox {

// The frosted, faintly coloured backdrop of the large surfaces, inside a rounded rectangle (radius 16 in use).
class Mac_TranslatorSurfaceBackground
{
public:
    explicit Mac_TranslatorSurfaceBackground(qreal cornerRadius);

    // Material, tint and gradient, back to front.
    void paint(QPainter &painter, const QRectF &rect, ColorScheme colorScheme) const;
    qreal cornerRadius() const { return m_cornerRadius; }

private:
    qreal m_cornerRadius;
};

} // namespace quillbox
