#pragma once

#include "Quillbox/design/ColorScheme.h"

#include <QWidget>

class QVariantAnimation;

namespace quillbox {

// One grey placeholder bar, 14 points high and widthFraction of the width offered, pulsing between opacity 0.08
// and 0.15, one second each way, while it is shown.
class BXSkeletonLine : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(BXSkeletonLine)

public:
    explicit BXSkeletonLine(qreal widthFraction, QWidget *parent = nullptr);

    qreal widthFraction() const { return m_widthFraction; }
    bool isAnimating() const;
    // pulse runs from 0 (opacity 0.08) to 1 (opacity 0.15).
    static void paint(QPainter &painter, const QRectF &rect, qreal widthFraction, ColorScheme scheme, qreal pulse);

    QSize sizeHint() const override { return {100, 14}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal m_widthFraction;
    qreal m_pulse = 0;
    QVariantAnimation *m_animation;
};

} // namespace quillbox
