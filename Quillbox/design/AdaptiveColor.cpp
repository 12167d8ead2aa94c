/*
 * Holds a colour pair and picks one by scheme, either the scheme passed in or the one Appearance
 * reports, and builds plain colours with a given alpha.
 */
#include "Quillbox/design/AdaptiveColor.h"

#include "Quillbox/design/Appearance.h"

namespace quillbox {

AdaptiveColor::AdaptiveColor(QColor dark, QColor light)
    : m_dark(std::move(dark))
    , m_light(std::move(light))
{
}

QColor AdaptiveColor::resolve(ColorScheme scheme) const
{
    return scheme == ColorScheme::dark ? m_dark : m_light;
}

QColor AdaptiveColor::current() const
{
    return resolve(Appearance::current());
}

QColor rgb255(int red, int green, int blue, qreal opacity)
{
    QColor color(red, green, blue);
    color.setAlphaF(float(opacity));
    return color;
}

QColor withOpacity(const QColor &color, qreal opacity)
{
    QColor result = color;
    // Multiplying keeps a translucent colour translucent: alpha 0.4 at opacity 0.5 becomes 0.2.
    result.setAlphaF(float(color.alphaF() * opacity));
    return result;
}

} // namespace quillbox
