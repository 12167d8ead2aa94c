/*
 * Draws one menu row by hand and reports the pointer entering and leaving it. The background
 * depends on three states, active, hovered and focused, with active winning, and a change to one
 * of them schedules a repaint. Enter and leave events both pass through setHovered, which ends by
 * emitting hoverChanged for the menu. Clicks come from QAbstractButton, and arrow keys can be left
 * to the surrounding surface.
 */
#include "Quillbox/translator/ui/Mac_AppMenuRow.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Mac_CursorViewModifier.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"
#include "Quillbox/design/SymbolIcon.h"
#include "Quillbox/translator/ui/Mac_MenuSurface.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace quillbox {

namespace {

constexpr qreal sidePadding = 10;
constexpr qreal spacing = 12;
constexpr qreal chevronPointSize = 11;

} // namespace

Mac_AppMenuRow::Mac_AppMenuRow(Options options, QWidget *parent)
    : QAbstractButton(parent)
    , m_options(std::move(options))
{
    setText(m_options.title);
    setAttribute(Qt::WA_Hover);
    // Neither a click nor Tab focuses the row by itself, but setFocus still works, and paintEvent
    // draws the highlight when it has been used.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(rowHeight);
    Mac_CursorViewModifier::apply(this);
}

Mac_AppMenuRow::~Mac_AppMenuRow() = default;

void Mac_AppMenuRow::setActive(bool isActive)
{
    if (m_options.isActive == isActive)
        return;
    m_options.isActive = isActive;
    update();
}

QSize Mac_AppMenuRow::sizeHint() const
{
    // The font must match the one in paintEvent, or the hint no longer fits the drawn title. A
    // title 120.3 wide without a chevron gives 20 + 120.3 = 140.3, rounded up to 141 so that it is
    // not elided.
    const qreal title = QFontMetricsF(Fonts::system(12.5)).horizontalAdvance(text());
    const qreal chevron = m_options.showsChevron ? spacing + SymbolIcon::boxSize(chevronPointSize) : 0;
    return {int(std::ceil(2 * sidePadding + title + chevron)), rowHeight};
}

void Mac_AppMenuRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::of(this);
    const QRectF bounds(rect());
    if (m_options.isActive)
        painter.fillPath(Shapes::roundedRect(bounds, 6), Palette::accent().resolve(scheme));
    else if (m_isHovered || hasFocus())
        painter.fillPath(Shapes::roundedRect(bounds, 6), Palette::hoverHighlight().resolve(scheme));
    const QColor foreground
        = m_options.isActive ? QColor(Qt::white) : withOpacity(Palette::textPrimary().resolve(scheme), 0.9);
    const QRectF inner = bounds.adjusted(sidePadding, 0, -sidePadding, 0);
    // In a row 192 wide the inner area runs from 10 to 182, leaving 172 for the title; a chevron
    // takes its box and a gap of 12 off the right end.
    qreal titleRight = inner.right();
    if (m_options.showsChevron) {
        const qreal side = SymbolIcon::boxSize(chevronPointSize);
        const QColor chevron = m_options.isActive ? withOpacity(Qt::white, 0.88) : withOpacity(foreground, 0.82);
        SymbolIcon::paintAt(painter, QStringLiteral("chevron.right"),
                            QPointF(inner.right() - side / 2, inner.center().y()), chevronPointSize, chevron,
                            FontWeight::semibold);
        titleRight -= side + spacing;
    }
    const QFont font = Fonts::system(12.5);
    // A row too narrow for padding and chevron would give a negative width, so it is held at 0.
    const QRectF titleRect(inner.left(), inner.top(), std::max(titleRight - inner.left(), 0.0), inner.height());
    painter.setFont(font);
    painter.setPen(foreground);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(text(), Qt::ElideRight, titleRect.width()));
}

void Mac_AppMenuRow::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void Mac_AppMenuRow::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

// QAbstractButton would move focus among sibling buttons on arrow keys, so it is bypassed when the
// surface claims the key.
void Mac_AppMenuRow::keyPressEvent(QKeyEvent *event)
{
    // The menu moves the keyboard between its entries.
    if (!Mac_MenuSurface::leavesArrowToSurface(event))
        QAbstractButton::keyPressEvent(event);
}

void Mac_AppMenuRow::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    update();
}

void Mac_AppMenuRow::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}

void Mac_AppMenuRow::setHovered(bool hovered)
{
    m_isHovered = hovered;
    update();
    // Emitted last, so a receiver that reads isHovered sees the new value.
    Q_EMIT hoverChanged(hovered);
}

} // namespace quillbox
