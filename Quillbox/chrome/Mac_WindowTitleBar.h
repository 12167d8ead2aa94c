#pragma once

#include "Quillbox/chrome/Mac_LibraryTrafficLightRole.h"

#include <QFont>
#include <QWidget>

#include <optional>

namespace quillbox {

class Mac_TrafficLightButton;

// The bar our regular windows draw at their top: close, minimise and zoom on the left, the title centred,
// the bar's fill with a hairline under it. Dragging anywhere on it moves the window. Every action works on
// the bar's own window, whichever window happens to be active.
class Mac_WindowTitleBar : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_WindowTitleBar)

public:
    struct Options {
        // A key of the translations; shown as it is when it has none.
        QString title = {};
        int height = 36;
        QFont font = {};
        // False: close emits closeRequested (the onClose of the bar) in place of closing the window.
        bool closesWindow = true;
        // The window's corner radius: the bar's fill stays inside the window's rounded top corners.
        qreal cornerRadius = 0;
    };

    explicit Mac_WindowTitleBar(Options options, QWidget *parent = nullptr);

    QString title() const;
    std::optional<Mac_LibraryTrafficLightRole> hoveredTrafficLight() const { return m_hovered; }
    Mac_TrafficLightButton *trafficLight(Mac_LibraryTrafficLightRole role) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Close was pressed on a bar that does not close its window; the owner may delete the bar from here.
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void trigger(Mac_LibraryTrafficLightRole role);
    void setHovered(std::optional<Mac_LibraryTrafficLightRole> role);

    Options m_options;
    Mac_TrafficLightButton *m_lights[3] = {};
    std::optional<Mac_LibraryTrafficLightRole> m_hovered;
};

} // namespace quillbox
