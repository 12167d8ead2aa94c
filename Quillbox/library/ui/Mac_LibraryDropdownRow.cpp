/*
 * Draws a clickable row whose contents come from a callback and whose hover state is decided
 * outside. The row reports the pointer by its key and waits for setHighlighted, which lets the
 * owner keep one highlight across its rows. Only focus reached with Tab or Backtab lights the row
 * without the owner.
 */
#include "Quillbox/library/ui/Mac_LibraryDropdownRow.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

#include <QFocusEvent>
#include <QPainter>

namespace quillbox {

Mac_LibraryDropdownRow::Mac_LibraryDropdownRow(QString key, const QString &accessibleName, PaintContents paintContents,
                                               QWidget *parent)
    : QAbstractButton(parent)
    , m_key(std::move(key))
    , m_paintContents(std::move(paintContents))
{
    setAccessibleName(accessibleName);
    // Tab alone gives the row focus, so clicking it leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(28);
}

void Mac_LibraryDropdownRow::setHighlighted(bool highlighted)
{
    if (m_isHighlighted == highlighted)
        return;
    m_isHighlighted = highlighted;
    update();
}

QSize Mac_LibraryDropdownRow::sizeHint() const
{
    return {120, 28};
}

void Mac_LibraryDropdownRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::of(this);
    const QRectF bounds(rect());
    // The keyboard flag is not cleared when focus leaves, so it counts only together with
    // hasFocus().
    if (m_isHighlighted || (hasFocus() && m_focusFromKeyboard))
        painter.fillPath(Shapes::roundedRect(bounds, 6), Palette::hoverHighlight().resolve(scheme));
    // A row 200 wide hands over contents that start at x = 10 and are 180 wide. The callback is
    // called unchecked, so it must not be empty.
    m_paintContents(painter, bounds.adjusted(10, 0, -10, 0), scheme);
}

void Mac_LibraryDropdownRow::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    Q_EMIT pointerEntered(m_key);
}

void Mac_LibraryDropdownRow::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    Q_EMIT pointerLeft(m_key);
}

void Mac_LibraryDropdownRow::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    // The ring shows for the keyboard's focus, not for a window that was just shown.
    m_focusFromKeyboard = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
}

} // namespace quillbox
