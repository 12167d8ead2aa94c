/*
 * Places children in rows that wrap at the width offered. Size queries and setGeometry share one
 * path: rowsFor drops the empty items, rows breaks the rest into lines using measure, and
 * sizeThatFits turns those lines into a size. The rows are worked out afresh on each call, so
 * nothing cached can go stale.
 */
#include "Quillbox/design/BXFlowLayout.h"

#include <QWidget>

#include <cmath>
#include <limits>

namespace quillbox {

BXFlowLayout::BXFlowLayout(qreal horizontalSpacing, qreal verticalSpacing, QWidget *parent)
    : QLayout(parent)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

BXFlowLayout::~BXFlowLayout()
{
    // The layout owns its items. takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

QVector<BXFlowLayout::Row> BXFlowLayout::rows(std::optional<qreal> maxWidth, int count, const Measure &measure,
                                              qreal horizontalSpacing, qreal verticalSpacing)
{
    // Without a width the limit is infinite, no candidate passes it, and everything lands on one
    // row.
    const qreal limit = maxWidth.value_or(std::numeric_limits<qreal>::infinity());
    QVector<Row> result;
    Row line;
    qreal y = 0;
    for (int index = 0; index < count; ++index) {
        const QSizeF size = measure(index, limit);
        const bool empty = line.items.isEmpty();
        // With limit 100, spacing 6 and widths 40, 50 and 30, the second child reaches 96 and
        // stays, while the third would reach 132 and opens a new row.
        const qreal candidate = empty ? size.width() : line.width + horizontalSpacing + size.width();
        // A child wider than the limit still goes on an empty line; breaking there would add a row
        // without items.
        if (candidate > limit && !empty) {
            line.y = y;
            result.append(line);
            y += line.height + verticalSpacing;
            line = Row();
        }
        // The line may just have been replaced, so its emptiness is tested again; the earlier flag
        // would be out of date.
        const qreal x = line.items.isEmpty() ? 0 : line.width + horizontalSpacing;
        line.items.append(Item{index, x, size});
        line.width = x + size.width();
        line.height = std::max(line.height, size.height());
    }
    // The loop stores a row only when the next one begins, so the last is added here.
    if (!line.items.isEmpty()) {
        line.y = y;
        result.append(line);
    }
    return result;
}

QSizeF BXFlowLayout::sizeThatFits(std::optional<qreal> proposedWidth, const QVector<Row> &rows)
{
    qreal width = 0;
    // A proposed width is returned as it is, even when the rows are narrower or a child is wider.
    if (proposedWidth) {
        width = *proposedWidth;
    } else {
        for (const Row &row : rows)
            width = std::max(width, row.width);
    }
    // The last row's y already holds the heights and gaps above it, and no gap follows the last
    // row.
    const qreal height = rows.isEmpty() ? 0 : rows.last().y + rows.last().height;
    return {width, height};
}

QSizeF BXFlowLayout::measure(int index, qreal maxWidth) const
{
    QLayoutItem *item = m_items.at(index);
    const QSize hint = item->sizeHint();
    // A child that wraps takes the width offered, never more than it wants, and the height that width gives.
    if (item->hasHeightForWidth() && std::isfinite(maxWidth) && hint.width() > maxWidth) {
        // Rounding down keeps the whole-pixel width within the offer: 80.6 becomes 80.
        const int width = std::max(0, int(std::floor(maxWidth)));
        return QSizeF(width, item->heightForWidth(width));
    }
    return QSizeF(hint);
}

QVector<BXFlowLayout::Row> BXFlowLayout::rowsFor(std::optional<qreal> maxWidth) const
{
    QVector<int> visible;
    for (int i = 0; i < m_items.size(); ++i) {
        // Empty items, such as those of hidden widgets, must take neither room nor spacing. The
        // index in each resulting Item therefore counts visible items, not positions in m_items.
        if (!m_items.at(i)->isEmpty())
            visible.append(i);
    }
    return rows(
        maxWidth, int(visible.size()), [&](int index, qreal width) { return measure(visible.at(index), width); },
        m_horizontalSpacing, m_verticalSpacing);
}

void BXFlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int BXFlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *BXFlowLayout::itemAt(int index) const
{
    // value() gives null for an index out of range, which is how Qt finds the end of a layout.
    return m_items.value(index);
}

QLayoutItem *BXFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations BXFlowLayout::expandingDirections() const
{
    return {};
}

bool BXFlowLayout::hasHeightForWidth() const
{
    return true;
}

int BXFlowLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // Rows are broken at the width inside the margins, as in setGeometry; otherwise the height
    // reported could belong to other line breaks.
    const qreal inner = width - margins.left() - margins.right();
    const QSizeF size = sizeThatFits(inner, rowsFor(inner));
    return int(std::ceil(size.height())) + margins.top() + margins.bottom();
}

QSize BXFlowLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const QSizeF size = sizeThatFits(std::nullopt, rowsFor(std::nullopt));
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())))
        + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize BXFlowLayout::minimumSize() const
{
    // Lines wrap down to any width; a child wider than the layout sticks out on the right.
    const QMargins margins = contentsMargins();
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

void BXFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    // This must be the same filter as in rowsFor, since item.index is looked up in it. With the
    // middle one of three items hidden, index 1 means m_items[2].
    QVector<int> visible;
    for (int i = 0; i < m_items.size(); ++i) {
        if (!m_items.at(i)->isEmpty())
            visible.append(i);
    }
    const QVector<Row> placed = rowsFor(qreal(inner.width()));
    for (const Row &row : placed) {
        for (const Item &item : row.items) {
            const QPointF origin(inner.left() + item.x, inner.top() + row.y);
            // Positions are rounded to the nearest pixel but sizes are rounded up, so a fractional
            // size doesn't cut off the child's content.
            m_items.at(visible.at(item.index))
                ->setGeometry(QRect(QPoint(int(std::lround(origin.x())), int(std::lround(origin.y()))),
                                    QSize(int(std::ceil(item.size.width())), int(std::ceil(item.size.height())))));
        }
    }
}

} // namespace quillbox
