#pragma once

#include "Quillbox/design/ColorScheme.h"

#include <QColor>

namespace quillbox {

// A colour with a dark and a light variant; drawing picks the variant of the scheme it draws in.
class AdaptiveColor
{
public:
    AdaptiveColor() = default;
    AdaptiveColor(QColor dark, QColor light);

    QColor dark() const { return m_dark; }
    QColor light() const { return m_light; }
    QColor resolve(ColorScheme scheme) const;
    // The variant of Appearance::current().
    QColor current() const;

    bool operator==(const AdaptiveColor &other) const = default;

private:
    QColor m_dark;
    QColor m_light;
};

// sRGB colour from 0-255 components and an opacity in 0..1.
QColor rgb255(int red, int green, int blue, qreal opacity = 1.0);
// The colour with its alpha multiplied by opacity.
QColor withOpacity(const QColor &color, qreal opacity);

} // namespace quillbox
