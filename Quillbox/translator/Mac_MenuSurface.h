#pragma once

#include <QPointer>
#include <QWidget>

namespace quillbox {

class PanelShadow;

// The surface of the popup's app menu and its submenu: the regular material under the card fill
// in a rounded rectangle of radius 12, a hairline border and the menu shadow, which a sibling in
// the parent paints outside the surface. Its content goes into its layout.
class Mac_MenuSurface : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_MenuSurface)

public:
    static constexpr qreal cornerRadius = 12;

    explicit Mac_MenuSurface(QWidget *parent);
    ~Mac_MenuSurface() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyShadow();

    QPointer<PanelShadow> m_shadow;
};

} // namespace quillbox
