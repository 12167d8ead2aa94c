#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

namespace quillbox {

// The small circular indeterminate spinner: twelve spokes whose brightness runs round. It turns only while shown.
class ActivitySpinner : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(ActivitySpinner)

public:
    explicit ActivitySpinner(QColor tint, QWidget *parent = nullptr);

    void setTint(const QColor &tint);
    bool isSpinning() const;
    // The spinner filling the square inside rect; phase counts spokes from 0 to 11.
    static void paint(QPainter &painter, const QRectF &rect, const QColor &tint, int phase);

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_tint;
    int m_phase = 0;
    QTimer *m_timer;
};

} // namespace quillbox
