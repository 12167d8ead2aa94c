/*
 * Turns pointer and keyboard input into requests and leaves the selection itself to whoever fills
 * the model. Clicks emit the signals directly; arrow keys move the current row, and
 * currentChanged() emits for them. When the model then changes, followSelection() brings Qt's
 * current and selected rows into line with it and places the bookmark button. Painting and hit
 * testing both build a Mac_LibraryRow from the entry, so the clickable area is the one the row
 * itself reports.
 */
#include "Quillbox/library/ui/LibraryEntryListView.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/PlainButtonStyle.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/library/ui/LibraryEntryListModel.h"
#include "Quillbox/library/ui/Mac_LibraryRow.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace quillbox {

namespace {

// Paints each row as it comes into view; no widget per entry.
class RowDelegate : public QStyledItemDelegate
{
public:
    // The view is also the parent, so the delegate does not outlive the view it asks for focus and
    // appearance.
    RowDelegate(LibraryEntryListModel &model, QWidget *view)
        : QStyledItemDelegate(view)
        , m_model(model)
        , m_view(view)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = index.row();
        Mac_LibraryRow drawn
            = Mac_LibraryRow::make(m_model.entry(row), m_model.selectedEntryId(), m_model.hoveredRow() == row);
        // Only the selected row can look focused, and only while the list has the keyboard; both
        // focus handlers repaint the viewport for this.
        drawn.isFocused = m_view->hasFocus() && m_model.selectedRow() == row;
        drawn.paint(*painter, QRectF(option.rect), Appearance::of(m_view));
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), int(Mac_LibraryRow::height())};
    }

private:
    LibraryEntryListModel &m_model;
    QWidget *m_view;
};

} // namespace

LibraryEntryListView::LibraryEntryListView(QWidget *parent)
    : QListView(parent)
    , m_model(new LibraryEntryListModel(this))
    , m_bookmark(new StyledButton(PlainButtonStyle(), ButtonLabel(), viewport()))
{
    setModel(m_model);
    setItemDelegate(new RowDelegate(*m_model, this));
    // Qt may then measure one row and use its size for all, which holds because sizeHint() gives
    // each the same height.
    setUniformItemSizes(true);
    // Qt's own input handling selects nothing; followSelection() still can, as it talks to the
    // selection model directly.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, moves arrive only while a button is held down, and the hover would not
    // follow the pointer.
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAccessibleName(tr("Translations"));
    setFocusPolicy(Qt::StrongFocus);

    // The row paints the bookmark; the button over it draws only the focus ring and leaves the
    // pointer's clicks to the row.
    m_bookmark->setObjectName(QStringLiteral("library.row.unsave"));
    m_bookmark->setAccessibleName(tr("Remove from Saved"));
    m_bookmark->setToolTip(tr("Remove from Saved"));
    m_bookmark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_bookmark->hide();
    // Pointer clicks pass through the button, so this serves the keyboard and screen readers. The
    // entry is copied because a handler may replace the model's entries while the signal is still
    // being delivered.
    connect(m_bookmark, &QAbstractButton::clicked, this, [this] {
        if (const std::optional<int> row = m_model->selectedRow())
            Q_EMIT unsaveRequested(Mac_LibraryEntry(m_model->entry(*row)));
    });
    // Connected after setModel(), so on a reset Qt's own slots run first; they clear the current
    // and selected rows, which are then set again here.
    connect(m_model, &QAbstractItemModel::modelReset, this, &LibraryEntryListView::followSelection);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &LibraryEntryListView::followSelection);
}

// With row 4 selected and the keyboard here, row 4 is both current and selected; with the keyboard
// elsewhere it is selected and no row is current.
void LibraryEntryListView::followSelection()
{
    const std::optional<int> row = m_model->selectedRow();
    const QModelIndex index = row ? m_model->index(*row) : QModelIndex();
    // The selected row is the current one only while the list has the keyboard (see focusOutEvent).
    const QModelIndex current = hasFocus() ? index : QModelIndex();
    if (current != currentIndex() || (index.isValid() && !selectionModel()->isSelected(index))) {
        // The screen reader follows the current row and reads it as selected. Only the keys scroll
        // to it: a change of the records keeps the list where it was scrolled.
        const bool autoScroll = hasAutoScroll();
        setAutoScroll(false);
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        setAutoScroll(autoScroll);
    }
    placeBookmarkButton();
}

void LibraryEntryListView::placeBookmarkButton()
{
    // Only the geometry is wanted, so the row is made without selection or hover.
    const std::optional<int> row = m_model->selectedRow();
    const QRectF bookmark = row ? Mac_LibraryRow::make(m_model->entry(*row), std::nullopt, false)
                                      .unsaveButtonRect(QRectF(visualRect(m_model->index(*row))))
                                : QRectF();
    // Rounded outwards, then widened by 3 on each side: a bookmark at (200.4, 10.6) of 16 by 16
    // becomes (200, 10) of 17 by 17, then (197, 7) of 23 by 23. That whole area must be in view,
    // so a row cut off at the bookmark hides the button.
    const QRect area = bookmark.toAlignedRect().adjusted(-3, -3, 3, 3);
    const bool shown = !bookmark.isEmpty() && viewport()->rect().contains(area);
    if (shown) {
        QWidget *holder = m_bookmark->parentWidget();
        // The button may have been given another parent, and its geometry counts in that parent's
        // coordinates. The parent has to be the viewport or one of its ancestors for mapTo() to
        // work.
        m_bookmark->setGeometry(QRect(viewport()->mapTo(holder, area.topLeft()), area.size()));
        m_bookmark->raise();
    }
    m_bookmark->setVisible(shown);
}

QRect LibraryEntryListView::rowRect(int row) const
{
    return visualRect(m_model->index(row));
}

// The position is in viewport coordinates. A row without a bookmark gives an empty rectangle,
// which contains no point.
bool LibraryEntryListView::isOnUnsaveButton(const QModelIndex &index, const QPoint &position) const
{
    if (!index.isValid())
        return false;
    const Mac_LibraryRow row = Mac_LibraryRow::make(m_model->entry(index.row()), std::nullopt, false);
    return row.unsaveButtonRect(QRectF(visualRect(index))).contains(QPointF(position));
}

void LibraryEntryListView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // The space below the last row has no index and clears the hover. Moves within one row repaint
    // nothing, as the model ignores an unchanged row.
    m_model->setHoveredRow(index.isValid() ? std::optional<int>(index.row()) : std::nullopt);
    viewport()->setCursor(isOnUnsaveButton(index, event->position().toPoint()) ? Qt::PointingHandCursor
                                                                               : Qt::ArrowCursor);
}

// Acts on the press and does not call the base handler, so a click moves the current row only once
// the model reports the new selection.
void LibraryEntryListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    // Copied: the handlers render the list anew.
    const Mac_LibraryEntry entry = m_model->entry(index.row());
    if (isOnUnsaveButton(index, event->position().toPoint()))
        Q_EMIT unsaveRequested(entry);
    else
        Q_EMIT entrySelected(entry.id);
}

// Kept empty because the press has done the work; the base handler would add its own click
// handling.
void LibraryEntryListView::mouseReleaseEvent(QMouseEvent *)
{
}

// Qt sends the second press of a quick pair as a double click; it counts as another press, so fast
// clicks are not lost.
void LibraryEntryListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void LibraryEntryListView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (currentIndex().isValid())
            Q_EMIT entrySelected(m_model->entry(currentIndex().row()).id);
        // Accepted even with no current row, so Return does not travel on to the parent.
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Before any selection, Down and Home start at the first row, Up and End at the last.
        if (!currentIndex().isValid() && m_model->rowCount() > 0) {
            const bool fromTop = event->key() == Qt::Key_Down || event->key() == Qt::Key_Home;
            // Making the row current is enough: currentChanged() then asks for its entry. Of 12
            // rows, Down and Home take row 0, Up and End row 11.
            setCurrentIndex(m_model->index(fromTop ? 0 : m_model->rowCount() - 1));
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

void LibraryEntryListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // When followSelection() makes the selected row current, the two rows match and no signal goes
    // out, which keeps selection and current row from setting each other off endlessly.
    QListView::currentChanged(current, previous);
    // The keys move the current row; the entry there becomes the selected one.
    if (current.isValid() && m_model->selectedRow() != current.row())
        Q_EMIT entrySelected(m_model->entry(current.row()).id);
}

void LibraryEntryListView::focusInEvent(QFocusEvent *event)
{
    // The keyboard comes back to the selected row.
    if (const std::optional<int> selected = m_model->selectedRow();
        !currentIndex().isValid() && selectionModel() && selected)
        selectionModel()->setCurrentIndex(m_model->index(*selected), QItemSelectionModel::NoUpdate);
    // The base handler may pick a current row itself when there is none, so the selected one has
    // to be set first.
    QListView::focusInEvent(event);
    viewport()->update();
}

void LibraryEntryListView::focusOutEvent(QFocusEvent *event)
{
    // A screen reader hears the current row as focused: with the keyboard elsewhere it is current no
    // more, so one control at a time says it has the focus. The selection stays.
    if (selectionModel())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    QListView::focusOutEvent(event);
    viewport()->update();
}

void LibraryEntryListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    // The base call has moved the rows by now, so the button is placed by their new positions.
    placeBookmarkButton();
}

void LibraryEntryListView::updateGeometries()
{
    QListView::updateGeometries();
    // A new size or layout can shift the bookmark without any scrolling.
    placeBookmarkButton();
}

void LibraryEntryListView::leaveEvent(QEvent *event)
{
    QListView::leaveEvent(event);
    // No move event comes once the pointer is outside, so the last row would stay highlighted.
    m_model->setHoveredRow(std::nullopt);
}

bool LibraryEntryListView::viewportEvent(QEvent *event)
{
    // The button lets the pointer through, so its own tooltip does not appear under it; the list
    // shows the same text from here.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (isOnUnsaveButton(indexAt(help->pos()), help->pos()))
            QToolTip::showText(help->globalPos(), tr("Remove from Saved"), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

} // namespace quillbox
