#pragma once

#include "Quillbox/checker/model/Mac_CheckerStatus.h"
#include "Quillbox/design/ColorScheme.h"

#include <QWidget>

class QAbstractAnimation;

namespace quillbox {

// The glyph's bar: a capsule in the status's colour with a soft glow of it, centred in 8 × 22 points.
// While checking it pulses between dim and full, 0.65 s each way, from the moment it is first shown.
class Mac_StatusLineView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_StatusLineView)

public:
    static constexpr QSize size{8, 22};
    static constexpr QSizeF barSize{3, 18};
    static constexpr qreal dimOpacity = 0.25;
    static constexpr int pulseMilliseconds = 650;

    explicit Mac_StatusLineView(Mac_CheckerStatus status, QWidget *parent = nullptr);
    ~Mac_StatusLineView() override;

    Mac_CheckerStatus status() const { return m_status; }
    // The bar's opacity now: 1 but while the checking pulse runs.
    qreal opacity() const { return m_opacity; }

    static QColor color(const Mac_CheckerStatus &status, ColorScheme scheme);
    // The bar's pixels where nothing blends it with what is below: no glow, no soft edges.
    static QRect opaqueBar();
    // Whether the window shows this view translucently; it paints opaqueBar alone otherwise.
    void setTranslucent(bool translucent);

    QSize sizeHint() const override { return size; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Mac_CheckerStatus m_status;
    qreal m_opacity;
    bool m_translucent = true;
    QAbstractAnimation *m_pulse = nullptr;
};

} // namespace quillbox
