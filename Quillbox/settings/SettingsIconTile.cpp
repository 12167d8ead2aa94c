/*
 * Paints a symbol over a rounded square, both in the one tint from the options. The side fixes the
 * widget's size, while the symbol's point size is set separately and does not follow it.
 */
#include "Quillbox/settings/SettingsIconTile.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Shapes.h"
#include "Quillbox/design/SymbolIcon.h"

#include <QPainter>

namespace quillbox {

SettingsIconTile::SettingsIconTile(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setFixedSize(m_options.side, m_options.side);
}

QSize SettingsIconTile::sizeHint() const
{
    return {m_options.side, m_options.side};
}

void SettingsIconTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    // Only the square takes fillOpacity; the symbol is drawn after it in the unreduced tint, so it
    // stands out.
    painter.fillPath(Shapes::roundedRect(bounds, m_options.cornerRadius),
                     withOpacity(m_options.tint, m_options.fillOpacity));
    SymbolIcon::paintAt(painter, m_options.symbol, bounds.center(), m_options.pointSize, m_options.tint,
                        FontWeight::semibold);
}

} // namespace quillbox
