#include "Quillbox/settings/SettingsSymbol.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/SymbolIcon.h"

#include <QPainter>

namespace quillbox {

SettingsSymbol::SettingsSymbol(QString name, qreal pointSize, QWidget *parent)
    : QWidget(parent)
    , m_name(std::move(name))
    , m_pointSize(pointSize)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SettingsSymbol::sizeHint() const
{
    const int side = qCeil(SymbolIcon::boxSize(m_pointSize));
    return {side, side};
}

void SettingsSymbol::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SymbolIcon::paintAt(painter, m_name, QRectF(rect()).center(), m_pointSize,
                        Palette::textSecondary().resolve(Appearance::of(this)), FontWeight::semibold);
}

} // namespace quillbox
