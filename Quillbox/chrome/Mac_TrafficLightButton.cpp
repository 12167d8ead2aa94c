/*
 * Draws one round title bar button and picks its colour, symbol and accessible name by its role.
 * Entering and leaving only emit hoverChanged; the glyph appears when setGlyphShown turns it on or
 * while the button has the keyboard focus. When the window becomes active and the focus lands
 * here, the button passes it on to a later control that is not of its own class.
 */
#include "Quillbox/chrome/Mac_TrafficLightButton.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/SymbolIcon.h"

#include <QFocusEvent>
#include <QPainter>

namespace quillbox {

namespace {

// tr is called through the class, so the names are translated in its context although this is a
// free function.
QString accessibleNameOf(Mac_LibraryTrafficLightRole role)
{
    switch (role) {
    case Mac_LibraryTrafficLightRole::close:
        return Mac_TrafficLightButton::tr("Close");
    case Mac_LibraryTrafficLightRole::minimize:
        return Mac_TrafficLightButton::tr("Minimise");
    case Mac_LibraryTrafficLightRole::zoom:
        return Mac_TrafficLightButton::tr("Zoom");
    }
    return {};
}

} // namespace

Mac_TrafficLightButton::Mac_TrafficLightButton(Mac_LibraryTrafficLightRole role, QWidget *parent)
    : QAbstractButton(parent)
    , m_role(role)
{
    setFixedSize(side, side);
    // Tab reaches it as any other button; a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    setAccessibleName(accessibleNameOf(role));
}

void Mac_TrafficLightButton::setGlyphShown(bool shown)
{
    // Being told the state it already has costs no repaint.
    if (m_glyphShown == shown)
        return;
    m_glyphShown = shown;
    update();
}

QColor Mac_TrafficLightButton::fill(Mac_LibraryTrafficLightRole role)
{
    switch (role) {
    case Mac_LibraryTrafficLightRole::close:
        return QColor::fromRgbF(1.0F, 0.37F, 0.34F);
    case Mac_LibraryTrafficLightRole::minimize:
        return QColor::fromRgbF(1.0F, 0.73F, 0.18F);
    case Mac_LibraryTrafficLightRole::zoom:
        return QColor::fromRgbF(0.16F, 0.78F, 0.25F);
    }
    return {};
}

QString Mac_TrafficLightButton::glyph(Mac_LibraryTrafficLightRole role)
{
    switch (role) {
    case Mac_LibraryTrafficLightRole::close:
        return QStringLiteral("xmark");
    case Mac_LibraryTrafficLightRole::minimize:
        return QStringLiteral("minus");
    case Mac_LibraryTrafficLightRole::zoom:
        return QStringLiteral("plus");
    }
    return {};
}

QSize Mac_TrafficLightButton::sizeHint() const
{
    return {side, side};
}

void Mac_TrafficLightButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF center = QRectF(rect()).center();
    // In the 14 by 14 widget the centre is 7, 7; a radius of 6 with half the 0.5 stroke outside it
    // reaches 6.25 and stays within the widget.
    constexpr qreal diameter = 12;
    constexpr qreal strokeWidth = 0.5;
    QPen outline(withOpacity(Qt::black, 0.12), strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    outline.setMiterLimit(10);
    painter.setPen(outline);
    painter.setBrush(fill(m_role));
    // The stroke is centred on the circle's edge, as a stroked shape is.
    painter.drawEllipse(center, diameter / 2, diameter / 2);
    if (hasFocus()) {
        painter.setPen(QPen(Palette::accent().resolve(Appearance::of(this)), 1.5));
        painter.setBrush(Qt::NoBrush);
        // A radius of 6.25 under a 1.5 wide pen covers 5.5 to 7, so the ring ends at the widget's
        // edge and lies over the circle's rim.
        painter.drawEllipse(center, side / 2.0 - 0.75, side / 2.0 - 0.75);
    }
    if (m_glyphShown || hasFocus())
        SymbolIcon::paintAt(painter, glyph(m_role), center, 6.5, withOpacity(Qt::black, 0.62), FontWeight::bold);
}

void Mac_TrafficLightButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    Q_EMIT hoverChanged(true);
}

void Mac_TrafficLightButton::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    // A window that becomes active gives the keyboard to its first control: never a light, which a
    // key pressed at once would close or hide the window with. The first control after the lights
    // takes it; Tab still comes to them.
    if (event->reason() != Qt::ActiveWindowFocusReason)
        return;
    // The focus chain is a ring, so the search ends at the window or back at this button; if no
    // control fits, the light keeps the keyboard.
    for (QWidget *next = nextInFocusChain(); next != this && next != window(); next = next->nextInFocusChain()) {
        if (!qobject_cast<Mac_TrafficLightButton *>(next) && (next->focusPolicy() & Qt::TabFocus)
            && next->isVisibleTo(window()) && next->isEnabled()) {
            // The receiver is not a light, so passing the same reason on does not lead back into
            // this handler.
            next->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
}

void Mac_TrafficLightButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    Q_EMIT hoverChanged(false);
}

} // namespace quillbox
