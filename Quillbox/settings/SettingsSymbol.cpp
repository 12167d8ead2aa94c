/*
 * Paints one symbol, centred in a fixed square whose side comes from the point size alone. The
 * colour is stored unresolved and resolved at each paint, so it follows the appearance.
 */
#include "Quillbox/settings/SettingsSymbol.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/SymbolIcon.h"

#include <QPainter>

namespace quillbox {

SettingsSymbol::SettingsSymbol(QString name, qreal pointSize, QWidget *parent)
    : SettingsSymbol(std::move(name), pointSize, Palette::textSecondary(), parent)
{
}

SettingsSymbol::SettingsSymbol(QString name, qreal pointSize, AdaptiveColor color, QWidget *parent)
    : QWidget(parent)
    , m_name(std::move(name))
    , m_pointSize(pointSize)
    , m_color(std::move(color))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SettingsSymbol::setSymbol(const QString &name, const AdaptiveColor &color)
{
    // No updateGeometry() is needed: the size hint does not depend on the name or the colour, so
    // swapping symbols leaves the row's layout alone.
    m_name = name;
    m_color = color;
    update();
}

QSize SettingsSymbol::sizeHint() const
{
    // Rounded up so that a fractional box is not clipped.
    const int side = qCeil(SymbolIcon::boxSize(m_pointSize));
    return {side, side};
}

void SettingsSymbol::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SymbolIcon::paintAt(painter, m_name, QRectF(rect()).center(), m_pointSize, m_color.resolve(Appearance::of(this)),
                        FontWeight::semibold);
}

} // namespace quillbox
