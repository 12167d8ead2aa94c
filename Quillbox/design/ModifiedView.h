#pragma once

#include "Quillbox/design/ButtonLabel.h"
#include "Quillbox/design/LayerCache.h"
#include "Quillbox/design/ViewModifier.h"

#include <QWidget>

#include <memory>

namespace quillbox {

// The widget form of a ViewModifier: the surface behind the widget's children (or its own label) and the
// modifier's border over them.
//   auto *chip = new ModifiedView(Mac_GlassChipModifier(14), this);
//   auto *row = new QHBoxLayout(chip);   // children go in as usual
// Children are not clipped to the rounded shape; lay them out inside it (the corner radius as margin).
class ModifiedView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(ModifiedView)

public:
    explicit ModifiedView(const ViewModifier &modifier, QWidget *parent = nullptr);
    ~ModifiedView() override;

    void setModifier(const ViewModifier &modifier);
    const ViewModifier &modifier() const { return *m_modifier; }
    // A label drawn inside instead of children (the arrow of a static glass icon).
    void setLabel(ButtonLabel label);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    class Overlay;

    void applyFixedSize();

    std::unique_ptr<ViewModifier> m_modifier;
    ButtonLabel m_label;
    Overlay *m_overlay = nullptr;
    // The surface behind, kept while shown: a repaint of the children over it copies its part.
    LayerCache m_surface;
};

} // namespace quillbox
