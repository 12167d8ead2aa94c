#pragma once

#include <QRegion>
#include <QWidget>

namespace quillbox {

class Mac_SquiggleLayerView;

// The see-through window the checker draws in over other applications: above ordinary windows, unmanaged,
// never focused, and every click, move and scroll goes through it to the window below. Where no compositor
// blends it, it shapes itself to the pixels it paints, so no black covers the other application.
class Mac_OverlayWindow : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_OverlayWindow)

public:
    Mac_OverlayWindow();

    // Its only view, filling it.
    Mac_SquiggleLayerView *contentView() const { return m_view; }

    // Shows it above the other windows without activating anything; again after every move of theirs.
    void orderFront();
    void orderOut();

    // The pixels a view that cannot be translucent paints, in the view's coordinates.
    static QRegion paintedRegion(const Mac_SquiggleLayerView &view);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateShape();

    Mac_SquiggleLayerView *m_view;
};

} // namespace quillbox
