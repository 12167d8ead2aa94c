#pragma once

#include <QWidget>

namespace quillbox {

// The layer of the popup's dropdowns and menus: it covers the popup's content and draws its
// overlays above it, the higher z-index on top. Only the overlays take the pointer; elsewhere
// presses go through to the content below, also where an overlay's shadow lies over it (the
// shadows, children that ignore the pointer, move to a pane of their own under the layer). A
// host adds an overlay when its open flag turns on and deletes it when the flag turns off.
class Mac_PopupOverlayLayer : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_PopupOverlayLayer)

public:
    // The z-indices of the popup's layers: the language row's overlays above the input card's.
    static constexpr int languageRowZ = 100;
    static constexpr int inputCardZ = 50;
    // The layer's order of an overlay with that z-index inside a part of the popup: every
    // overlay of a higher part is above all of a lower one.
    static constexpr int stackOrder(int partZ, int zIndex) { return partZ * 100'000 + zIndex; }

    explicit Mac_PopupOverlayLayer(QWidget *parent);
    ~Mac_PopupOverlayLayer() override;

    // The overlay becomes a child of the layer; its geometry is in the layer's coordinates, which
    // are the popup's. Equal z-indices stack in the order added.
    void addOverlay(QWidget *overlay, int zIndex);
    int zIndex(const QWidget *overlay) const;
    // Where the overlays' shadows are painted, in the layer's coordinates.
    QWidget *shadowPane() const { return m_shadowPane; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    void restack();
    void updateMask();

    QWidget *m_shadowPane;
    bool m_restacking = false;
};

} // namespace quillbox
