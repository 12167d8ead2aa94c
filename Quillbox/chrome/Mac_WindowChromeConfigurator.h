#pragma once

#include "Quillbox/chrome/Mac_WindowChromeSizeMode.h"

#include <QPointer>
#include <QWidget>

namespace quillbox {

// Turns a top-level window into one of ours: no system frame, sized by the mode but never beyond the available
// area of its screen, moved by its background.
// Without a window nothing happens.
void applyWindowChrome(QWidget *window, const Mac_WindowChromeSizeMode &mode);

// An invisible widget placed anywhere in a window's content. It applies the chrome to whatever window holds it,
// again whenever it is shown or it, or the content holding it, is moved into another window, and lets a resizable
// window be resized from its edges.
class Mac_WindowChromeConfigurator : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_WindowChromeConfigurator)

public:
    // How far inside the frame a press starts a resize, in logical pixels.
    static constexpr int resizeBorder = 6;

    explicit Mac_WindowChromeConfigurator(Mac_WindowChromeSizeMode mode, QWidget *parent);

    Mac_WindowChromeSizeMode sizeMode() const { return m_mode; }
    void setSizeMode(Mac_WindowChromeSizeMode mode);

    // The edges a press at a point of a window of that size would resize; none inside the border.
    static Qt::Edges edgesAt(QPoint position, QSize windowSize);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleApply();
    void apply();
    void watch(QWidget *window);
    bool handleEdgeEvent(QEvent *event);

    Mac_WindowChromeSizeMode m_mode;
    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    bool m_applyPending = false;
    bool m_edgeCursorShown = false;
};

} // namespace quillbox
