#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <optional>

class QPainter;

namespace quillbox {

// A full-screen window over a still of one screen, on which the user drags the rectangle to capture: the still
// under a veil, the crosshair pointer, a one-line hint at the top and the dragged rectangle clear of the veil.
// Escape, a click without a drag or losing the screen cancels. It ends once, with the region in the still's
// own pixels or with nothing.
class RegionPickerWindow : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(RegionPickerWindow)

public:
    // A drag shorter than this on either side is taken as a click.
    static constexpr int minimumDrag = 3;

    RegionPickerWindow(QPixmap still, QRect screenGeometry);

    // The selection in logical pixels of the window; empty while nothing is dragged.
    QRect selection() const { return m_selection; }

    // What the hint says.
    static QString hint();

    // The part of a still that a selection in logical pixels covers, in the still's device pixels.
    static QImage crop(const QPixmap &still, const QRect &selection);

Q_SIGNALS:
    // The chosen part of the still, or nothing when the user cancelled.
    void finished(std::optional<QImage> region);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void paintHint(QPainter &painter) const;
    void finish(std::optional<QImage> region);

    QPixmap m_still;
    std::optional<QPoint> m_anchor;
    QRect m_selection;
    bool m_finished = false;
};

} // namespace quillbox
