#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;

namespace quillbox {

class PanelShadow;

// The surface of the popup's app menu and its submenu: the regular material under the card fill
// in a rounded rectangle of radius 12, a hairline border and the menu shadow, which a sibling in
// the parent paints outside the surface. Its content goes into its layout. With the keyboard in
// it, Down and Up (and Tab) go round its entries and never leave it, Return and Enter choose the
// entry that has the keyboard, and Escape is the surface's before the window's.
class Mac_MenuSurface : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_MenuSurface)

public:
    static constexpr qreal cornerRadius = 12;

    explicit Mac_MenuSurface(QWidget *parent);
    ~Mac_MenuSurface() override;

    // For an entry's own key handling: leaves an arrow key to the surface, which moves the keyboard
    // between its entries, and says whether it did.
    static bool leavesArrowToSurface(QKeyEvent *event);

protected:
    // The entries the keyboard goes round, top to bottom; none by default.
    virtual QList<QAbstractButton *> keyboardEntries() const;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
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
