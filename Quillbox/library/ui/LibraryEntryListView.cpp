#include "Quillbox/library/ui/LibraryEntryListView.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/library/ui/LibraryEntryListModel.h"
#include "Quillbox/library/ui/Mac_LibraryRow.h"

#include <QHelpEvent>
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
    RowDelegate(LibraryEntryListModel &model, QWidget *view)
        : QStyledItemDelegate(view)
        , m_model(model)
        , m_view(view)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = index.row();
        Mac_LibraryRow::make(m_model.entry(row), m_model.selectedEntryId(), m_model.hoveredRow() == row)
            .paint(*painter, QRectF(option.rect), Appearance::of(m_view));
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
{
    setModel(m_model);
    setItemDelegate(new RowDelegate(*m_model, this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAccessibleName(tr("Translations"));
}

QRect LibraryEntryListView::rowRect(int row) const
{
    return visualRect(m_model->index(row));
}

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
    m_model->setHoveredRow(index.isValid() ? std::optional<int>(index.row()) : std::nullopt);
    viewport()->setCursor(isOnUnsaveButton(index, event->position().toPoint()) ? Qt::PointingHandCursor
                                                                               : Qt::ArrowCursor);
}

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

void LibraryEntryListView::mouseReleaseEvent(QMouseEvent *)
{
}

void LibraryEntryListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void LibraryEntryListView::leaveEvent(QEvent *event)
{
    QListView::leaveEvent(event);
    m_model->setHoveredRow(std::nullopt);
}

bool LibraryEntryListView::viewportEvent(QEvent *event)
{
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
