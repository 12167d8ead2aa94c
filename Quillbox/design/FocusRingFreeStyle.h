#pragma once

#include <QProxyStyle>

namespace quillbox {

// The process-wide focus-ring rule: no text field (line edit, text edit, spin box, combo box editor) draws a focus
// frame or focus highlight. install() wraps the application's style once at start-up.
class FocusRingFreeStyle : public QProxyStyle
{
    Q_OBJECT
    Q_DISABLE_COPY(FocusRingFreeStyle)

public:
    explicit FocusRingFreeStyle(QStyle *base = nullptr);

    static void install();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};

} // namespace quillbox
