/*
 * Paints a floating menu panel, keeps a separate shadow widget in step with it and moves the
 * keyboard among its entries. Show, hide, move, resize and palette events are passed on to the
 * shadow, which does not follow by itself. The keyboard handling rests on keyboardEntries(), which
 * a subclass overrides: Up and Down in keyPressEvent go through focusNextPrevChild, as Tab does.
 */
#include "Quillbox/translator/ui/Mac_MenuSurface.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/FloatingPanelSurface.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/PanelShadow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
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
    // Without a parent there is nowhere to put the shadow, so m_shadow stays null and later uses
    // test it.
    if (parent)
        m_shadow = new PanelShadow(this, menuShadow(Appearance::of(this)), parent);
}

Mac_MenuSurface::~Mac_MenuSurface()
{
    // The shadow belongs to the parent, so it would outlive the surface. If the parent has already
    // deleted it, the pointer is null and this does nothing.
    delete m_shadow.data();
}

bool Mac_MenuSurface::leavesArrowToSurface(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // An ignored key event travels on to the parent widget, which is how it reaches the
        // surface.
        event->ignore();
        return true;
    default:
        return false;
    }
}

QList<QAbstractButton *> Mac_MenuSurface::keyboardEntries() const
{
    return {};
}

bool Mac_MenuSurface::event(QEvent *event)
{
    // Escape closes the innermost surface before whatever holds it, the popup last.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Accepting the override makes Qt deliver Escape as an ordinary key press instead of
        // firing a shortcut.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void Mac_MenuSurface::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        focusNextPrevChild(event->key() == Qt::Key_Down);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only a listed entry is clicked; Return is used up either way.
        if (QAbstractButton *entry = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
            entry && keyboardEntries().contains(entry))
            entry->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool Mac_MenuSurface::focusNextPrevChild(bool next)
{
    const QList<QAbstractButton *> entries = keyboardEntries();
    if (!isVisible() || entries.isEmpty())
        return QWidget::focusNextPrevChild(next);
    const qsizetype current = entries.indexOf(qobject_cast<QAbstractButton *>(QApplication::focusWidget()));
    const qsizetype count = entries.size();
    // Adding count - 1 steps back without going negative. With three entries, Down from 2 gives 0
    // and Up from 0 gives 2; with none focused, Down starts at 0 and Up at 2.
    const qsizetype target = current < 0 ? (next ? 0 : count - 1) : (current + (next ? 1 : count - 1)) % count;
    entries.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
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
    // The appearance may have changed since construction, so the shadow's colour is resolved
    // again.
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
