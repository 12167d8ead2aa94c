/*
 * Implements a dropdown row as a button that paints itself. Pointer hover and keyboard highlight
 * are separate flags, joined only at painting, so that clearing one leaves the other. The static
 * paint draws a row into any rectangle without needing a widget, and sizeHint adds up the same
 * paddings, font and checkmark box. A change of highlight is also reported to accessibility.
 */
#include "Quillbox/design/Mac_DropdownRow.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Mac_CursorViewModifier.h"
#include "Quillbox/design/Mac_DropdownRowAccessible.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/SymbolIcon.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quillbox {

namespace {

constexpr qreal rowHeight = 32;
constexpr qreal sidePadding = 10;
constexpr qreal checkPointSize = 14;

} // namespace

Mac_DropdownRow::Mac_DropdownRow(const QString &title, bool isActive, QWidget *parent)
    : QAbstractButton(parent)
    , m_isActive(isActive)
{
    Mac_DropdownRowAccessible::install();
    setText(title);
    setAttribute(Qt::WA_Hover);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(rowHeight));
    Mac_CursorViewModifier::apply(this);
}

void Mac_DropdownRow::setActive(bool isActive)
{
    m_isActive = isActive;
    update();
}

void Mac_DropdownRow::setHighlighted(bool isHighlighted)
{
    // Stops a repeated call from announcing the same row again.
    if (m_isHighlighted == isHighlighted)
        return;
    m_isHighlighted = isHighlighted;
    update();
    // The reader hears the row the arrows reached, while the keyboard stays where it is.
    QAccessible::State changed;
    // These bits name the states that changed, not their new values, so they are the same for
    // turning on and off.
    changed.selected = true;
    changed.focused = true;
    QAccessibleStateChangeEvent stateChange(this, changed);
    QAccessible::updateAccessibility(&stateChange);
    // Only the row gaining the highlight reports focus; the one losing it reports just the state
    // change.
    if (isHighlighted) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void Mac_DropdownRow::paint(QPainter &painter, const QRectF &rect, const QString &title, bool isActive, bool isHovered,
                            ColorScheme scheme)
{
    // Gives the caller back its pen, font and render hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (isHovered)
        painter.fillRect(rect, Palette::hoverHighlight().resolve(scheme));
    const QRectF inner = rect.adjusted(sidePadding, 0, -sidePadding, 0);
    const QColor accent = Palette::accent().resolve(scheme);
    const qreal checkSide = SymbolIcon::boxSize(checkPointSize);
    // The checkmark keeps its place at the trailing edge; the title gets what is left beyond the 4-point spacer.
    qreal titleRoom = inner.width();
    if (isActive) {
        SymbolIcon::paint(painter, QStringLiteral("checkmark"),
                          QRectF(inner.right() - checkSide, inner.center().y() - checkSide / 2, checkSide, checkSide),
                          accent, FontWeight::semibold);
        // In a row 200 wide the inner width is 180; a checkmark box of 16 would leave 156 for the
        // title's rectangle and 152 for its text.
        titleRoom -= checkSide + 8;
    }
    const QFont font = Fonts::system(12.5);
    painter.setFont(font);
    painter.setPen(isActive ? accent : Palette::textPrimary().resolve(scheme));
    // The floor of 0 keeps a very narrow row from asking for a negative width.
    const QString shown = QFontMetricsF(font).elidedText(title, Qt::ElideRight, std::max(titleRoom - 4, 0.0));
    painter.drawText(QRectF(inner.left(), inner.top(), titleRoom, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     shown);
    painter.restore();
}

QSize Mac_DropdownRow::sizeHint() const
{
    const qreal title = QFontMetricsF(Fonts::system(12.5)).horizontalAdvance(text());
    // Mirrors the room paint() leaves: a title 100 wide needs 124, and an active row adds 8 and
    // the checkmark's box. Rounding up keeps a lost fraction from eliding the title.
    const qreal width = 2 * sidePadding + title + 4 + (m_isActive ? 8 + SymbolIcon::boxSize(checkPointSize) : 0);
    return {int(std::ceil(width)), int(rowHeight)};
}

void Mac_DropdownRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Either flag lights the row, and both together look the same as one.
    paint(painter, QRectF(rect()), text(), m_isActive, m_isHovered || m_isHighlighted, Appearance::of(this));
}

void Mac_DropdownRow::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_isHovered = true;
    update();
}

void Mac_DropdownRow::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    // A row the arrows are on stays lit after the pointer leaves.
    m_isHovered = false;
    update();
}

} // namespace quillbox
