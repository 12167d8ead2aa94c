#pragma once

#include <QColor>
#include <QWidget>

namespace quillbox {

// The patch-shaped "QB" badge; width and type size follow from its height.
class QuillboxPatchBadge : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QuillboxPatchBadge)

public:
    QuillboxPatchBadge(qreal height, QColor foregroundColor, QWidget *parent = nullptr);

    // The letters' size: 0.48 x height, at least 10.
    static qreal fontSize(qreal height);
    // At least 1.85 x height wide and height high, more if the letters need it.
    static QSizeF badgeSize(qreal height);
    // The badge centred in rect.
    static void paint(QPainter &painter, const QRectF &rect, qreal height, const QColor &foregroundColor);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_height;
    QColor m_foregroundColor;
};

} // namespace quillbox
