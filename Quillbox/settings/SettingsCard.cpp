/*
 * Paints a rounded panel and its outline within cardRect(), so a subclass that overrides it moves
 * both together. The fill function is called at each paint and therefore follows the current
 * appearance.
 */
#include "Quillbox/settings/SettingsCard.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

#include <QPainter>

namespace quillbox {

SettingsCard::SettingsCard(qreal cornerRadius, Fill fill, QWidget *parent)
    : QWidget(parent)
    , m_cornerRadius(cornerRadius)
    , m_fill(std::move(fill))
{
}

QRectF SettingsCard::cardRect() const
{
    return QRectF(rect());
}

void SettingsCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::of(this);
    const QRectF card = cardRect();
    // An empty function is allowed and leaves just the outline.
    if (m_fill)
        painter.fillPath(Shapes::roundedRect(card, m_cornerRadius), m_fill(scheme));
    Shapes::strokeInside(painter, card, m_cornerRadius, Palette::hairlineStroke().resolve(scheme));
}

} // namespace quillbox
