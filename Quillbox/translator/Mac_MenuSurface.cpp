/*
 * Paints a rounded menu surface and keeps a separate shadow object beside it in step. The shadow
 * belongs to the parent, so it does not follow the surface by itself; the event handlers pass each
 * show, hide, move and resize on to it after the base class has had the event. Without a parent
 * there is no shadow, and the handlers skip it.
 */
#include "Quillbox/translator/Mac_MenuSurface.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/FloatingPanelSurface.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/PanelShadow.h"

#include <QEvent>
#include <QPainter>

namespace quillbox {

namespace {

PanelShadow::Shadow menuShadow(ColorScheme scheme)
{
    const AdaptiveColor color(rgb255(0, 0, 0, 0.4), rgb255(15, 23, 42, 0.24));
    return {Mac_MenuSurface::cornerRadius, color.resolve(scheme), 25, QPointF(0, 14)};
}

} // namespace

Mac_MenuSurface::Mac_MenuSurface(QWidget *parent)
    : QWidget(parent)
{
    if (parent)
        m_shadow = new PanelShadow(this, menuShadow(Appearance::of(this)), parent);
}

Mac_MenuSurface::~Mac_MenuSurface()
{
    // The parent may have deleted the shadow first; the QPointer is then null and the delete does
    // nothing.
    delete m_shadow.data();
}

void Mac_MenuSurface::applyShadow()
{
    if (!m_shadow)
        return;
    m_shadow->setShadow(menuShadow(Appearance::of(this)));
    m_shadow->follow();
}

void Mac_MenuSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ColorScheme scheme = Appearance::of(this);
    FloatingPanelSurface::paint(painter, QRectF(rect()), cornerRadius, Palette::cardFill().resolve(scheme), scheme);
}

void Mac_MenuSurface::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Colour and place are brought up to date before the shadow is shown, since the scheme may
    // have changed while the surface was hidden.
    applyShadow();
    if (m_shadow)
        m_shadow->show();
}

void Mac_MenuSurface::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_shadow)
        m_shadow->hide();
}

void Mac_MenuSurface::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (m_shadow)
        m_shadow->follow();
}

void Mac_MenuSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_shadow)
        m_shadow->follow();
}

void Mac_MenuSurface::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyShadow();
}

} // namespace quillbox
