#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <memory>

namespace quillbox {

class PanelShadow;

// The floating glass panel of a dropdown. The host creates it as an overlay child of its window when its open flag
// becomes true, places and raises it, and deletes or hides it when the flag becomes false. While shown it watches
// left and right presses in the program's windows; one outside both the panel and triggerFrame emits dismissed
// (onDismiss: the host clears its flag), and the press still reaches its target. While the host listens, Escape in
// the panel's window emits dismissed too, before any shortcut of the window: the innermost overlay closes first.
//   auto *panel = new Mac_DropdownPanel(220, triggerFrame, content, window);
//   connect(panel, &Mac_DropdownPanel::dismissed, this, [this] { setOpen(false); });
//   panel->move(x, y); panel->raise(); panel->show();
// Frames are in the window's coordinates, origin top left.
class Mac_DropdownPanel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_DropdownPanel)

public:
    Mac_DropdownPanel(qreal width, QRectF triggerFrame, QWidget *content, QWidget *parent);
    ~Mac_DropdownPanel() override;

    // The panel's frame in its window; the zero rectangle until it has been shown.
    QRectF globalFrame() const { return m_globalFrame; }
    QRectF triggerFrame() const { return m_triggerFrame; }
    bool hasEventMonitor() const { return m_monitor != nullptr; }
    // Containment with the minimum edges inside and the maximum edges outside; an empty frame holds nothing.
    static bool frameContains(const QRectF &frame, const QPointF &point);

Q_SIGNALS:
    // The panel asks its host to close it; the host may delete it from here.
    void dismissed();

protected:
    // The panel takes its content's height; a subclass that fills its content after construction calls it.
    void fitContentHeight();
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Monitor;

    void removeMonitor();
    void updateGlobalFrame();
    void handlePress(const QPointF &windowPoint);
    bool isDismissible() const;

    qreal m_width;
    QRectF m_triggerFrame;
    QRectF m_globalFrame;
    std::unique_ptr<Monitor> m_monitor;
    QPointer<PanelShadow> m_shadow;
};

} // namespace quillbox
