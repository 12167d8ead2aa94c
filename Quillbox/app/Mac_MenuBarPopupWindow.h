#pragma once

#include "Quillbox/design/LayerCache.h"

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>

namespace quillbox {

// The translator popup's own window: frameless, translucent, without a task-bar entry, painting
// the content's two shadows itself (with a compositor; without one the content is shown plainly,
// since translucent pixels would paint black). Escape, a press on the shadows and losing the
// activation call the host.
class Mac_MenuBarPopupWindow : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_MenuBarPopupWindow)

public:
    static constexpr int contentWidth = 560;
    static constexpr qreal cornerRadius = 16;
    // Between the content and the tray icon or the screen's edges.
    static constexpr int gap = 8;

    // Where the content goes: under the tray icon (above it when it does not fit below), or with no
    // tray at the top right of the screen that holds the pointer; always inside the screen.
    struct Placement {
        // Empty when there is no tray icon.
        QRect trayIcon;
        // The available area of the screen in question.
        QRect screen;
        QSize content;
    };
    static QRect contentFrame(const Placement &placement);

    explicit Mac_MenuBarPopupWindow(QWidget *content, QWidget *parent = nullptr);
    ~Mac_MenuBarPopupWindow() override;

    QWidget *content() const { return m_content; }
    // Asked for the tray icon's frame at every placement; none leaves the top right of the screen.
    void setTrayIconFrame(std::function<QRect()> trayIconFrame);
    // Whether a deactivation came from a press on the tray icon, whose own click then toggles.
    void setPressOnTrayIcon(std::function<bool()> pressOnTrayIcon);

    // The room the shadows take around the content.
    QMargins shadowMargins() const;
    // Places the window for its content's current size and shows it, activated.
    void present();

Q_SIGNALS:
    // On Escape, a press outside the content and when another window becomes active.
    void closeRequested();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyShadowMode();
    void place();
    QRect contentRect() const;

    QWidget *m_content;
    std::function<QRect()> m_trayIconFrame;
    std::function<bool()> m_pressOnTrayIcon;
    bool m_hasShadows = true;
    bool m_wasActive = false;
    // The shadows as the window's size, scale and appearance paint them, kept while the window is shown:
    // a repaint of a part copies theirs instead of drawing them again.
    LayerCache m_shadows;
};

} // namespace quillbox
