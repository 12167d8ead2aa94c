#pragma once

#include "Quillbox/design/RotatingCirclesProgressViewStyle.h"

#include <QWidget>

class QTimer;

namespace quillbox {

// The rotating dots over a dimmed backdrop that fills the space offered; they run only while shown, and a new
// view starts them again from angle 0.
class BXProgressView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(BXProgressView)

public:
    explicit BXProgressView(QWidget *parent = nullptr);

    bool isAnimating() const;
    const RotatingCirclesProgressViewStyle &progressStyle() const { return m_style; }
    // Backdrop and dots as of now.
    void paint(QPainter &painter, const QRectF &rect, const QDateTime &now) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    RotatingCirclesProgressViewStyle m_style;
    QTimer *m_frameTimer;
};

} // namespace quillbox
