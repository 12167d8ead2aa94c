#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>

namespace quillbox {

// The drop shadow of a floating panel. It reaches outside the panel, so this click-through sibling
// below the panel paints it; the panel calls follow() whenever it moves or resizes.
class PanelShadow : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(PanelShadow)

public:
    struct Shadow {
        qreal cornerRadius;
        QColor color;
        qreal radius;
        QPointF offset;
    };

    PanelShadow(QWidget *panel, const Shadow &shadow, QWidget *parent);

    void follow();
    // A new colour or shape, for an appearance change.
    void setShadow(const Shadow &shadow);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_panel;
    Shadow m_shadow;
};

} // namespace quillbox
