#pragma once

#include <QLayout>
#include <QList>
#include <QSizeF>
#include <QVector>

#include <functional>
#include <optional>

namespace quillbox {

// The wrapping layout: children left to right, a new line whenever the next would pass the width, lines aligned
// at their tops. Children whose height depends on their width (wrapping chips) are measured at the width offered.
//   auto *flow = new BXFlowLayout(6, 6, chipsWidget);
//   flow->addWidget(chip);
class BXFlowLayout : public QLayout
{
    Q_OBJECT
    Q_DISABLE_COPY(BXFlowLayout)

public:
    struct Item {
        int index = 0;
        qreal x = 0;
        QSizeF size;
        bool operator==(const Item &) const = default;
    };
    struct Row {
        QVector<Item> items;
        qreal y = 0;
        qreal width = 0;
        qreal height = 0;
        bool operator==(const Row &) const = default;
    };
    // Measures child index under a proposal of the given width (infinity when none).
    using Measure = std::function<QSizeF(int index, qreal maxWidth)>;

    BXFlowLayout(qreal horizontalSpacing, qreal verticalSpacing, QWidget *parent = nullptr);
    ~BXFlowLayout() override;

    qreal horizontalSpacing() const { return m_horizontalSpacing; }
    qreal verticalSpacing() const { return m_verticalSpacing; }

    // The line-breaking rule over count children.
    static QVector<Row> rows(std::optional<qreal> maxWidth, int count, const Measure &measure, qreal horizontalSpacing,
                             qreal verticalSpacing);
    // The size for a proposed width (none: everything on one line).
    static QSizeF sizeThatFits(std::optional<qreal> proposedWidth, const QVector<Row> &rows);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QVector<Row> rowsFor(std::optional<qreal> maxWidth) const;
    QSizeF measure(int index, qreal maxWidth) const;

    qreal m_horizontalSpacing;
    qreal m_verticalSpacing;
    QList<QLayoutItem *> m_items;
};

} // namespace quillbox
