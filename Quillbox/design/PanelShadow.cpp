/*
 * Paints a panel's shadow from a sibling widget stacked directly below it. follow() sizes this
 * widget around the panel, and paintEvent works out the panel's place from both geometries, so the
 * two must share a parent.
 */
#include "Quillbox/design/PanelShadow.h"

#include "Quillbox/design/DropShadow.h"
#include "Quillbox/design/Shapes.h"

#include <QPainter>

namespace quillbox {

PanelShadow::PanelShadow(QWidget *panel, const Shadow &shadow, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_shadow(shadow)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void PanelShadow::follow()
{
    const qreal reach = DropShadow::reach(m_shadow.radius);
    const QRect panel = m_panel->geometry();
    // With a reach of 20 and an offset of (0, 8), the widget extends 20 past the left, top and
    // right edges and 28 past the bottom.
    setGeometry(
        panel.adjusted(-int(reach), -int(reach), int(reach + m_shadow.offset.x()), int(reach + m_shadow.offset.y())));
    stackUnder(m_panel);
}

void PanelShadow::setShadow(const Shadow &shadow)
{
    m_shadow = shadow;
    // A new radius or offset changes the room needed, so the geometry is updated before the
    // repaint.
    follow();
    update();
}

void PanelShadow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF panel(QPointF(m_panel->geometry().topLeft() - geometry().topLeft()), QSizeF(m_panel->size()));
    // Outside the panel only: the panel covers the rest.
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    painter.setClipPath(outside.subtracted(Shapes::roundedRect(panel, m_shadow.cornerRadius)));
    DropShadow::paint(painter, panel, m_shadow.cornerRadius, m_shadow.color, m_shadow.radius, m_shadow.offset);
}

} // namespace quillbox
