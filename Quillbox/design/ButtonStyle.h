#pragma once

#include "Quillbox/design/ButtonLabel.h"
#include "Quillbox/design/ButtonState.h"
#include "Quillbox/design/ColorScheme.h"
#include "Quillbox/design/LabelEnvironment.h"

#include <QMarginsF>
#include <QPainterPath>
#include <QRectF>

#include <memory>

class QPainter;

namespace quillbox {

// Ease-out durations, in milliseconds, of the three animated channels; 0 switches at once.
struct ButtonAnimations {
    int hovered = 0;
    int pressed = 0;
    int on = 0;
};

// A button style: a paint function of (state, rectangle, appearance) around a label, so a style draws into any
// painter, with or without a window. StyledButton is the widget that feeds it pointer state.
class ButtonStyle
{
public:
    virtual ~ButtonStyle();

    // Background, label and overlay, scaled and faded by the state, inside rect.
    void paint(QPainter &painter, const QRectF &rect, const ButtonState &state, ColorScheme scheme,
               const ButtonLabel &label) const;
    // The control's size around a label of labelSize.
    virtual QSizeF sizeThatFits(const QSizeF &labelSize) const;
    // The widest a wrapping label may grow inside a control of width.
    qreal labelWidth(qreal width) const;
    virtual LabelEnvironment labelEnvironment(const ButtonState &state, ColorScheme scheme) const = 0;
    // The clickable area; the whole rectangle unless the style names a shape.
    virtual QPainterPath hitShape(const QRectF &rect) const;
    // The outline the focus ring follows; the clickable area unless the style draws another shape.
    virtual QPainterPath focusRingShape(const QRectF &rect) const { return hitShape(rect); }
    virtual ButtonAnimations animations() const = 0;
    // The style's own flag (isOpen, isActive, isSelected); the button animates state.on towards it.
    virtual bool isOn() const { return false; }
    virtual std::unique_ptr<ButtonStyle> clone() const = 0;

protected:
    virtual void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state,
                                 ColorScheme scheme) const = 0;
    virtual void paintOverlay(QPainter &, const QRectF &, const ButtonState &, ColorScheme) const { }
    // Space between the control's edges and its label.
    virtual QMarginsF labelPadding() const { return {}; }
    // 0.97 while pressed and enabled unless a style says otherwise.
    virtual qreal scale(const ButtonState &state) const;
    // 0.4 when disabled unless a style says otherwise.
    virtual qreal opacity(const ButtonState &state) const;

private:
    void paintLayers(QPainter &painter, const QRectF &rect, const ButtonState &state, ColorScheme scheme,
                     const ButtonLabel &label) const;
    // The design system's focus ring: an accent line just inside the control's outline, so it needs
    // no room outside the button.
    void paintFocusRing(QPainter &painter, const QRectF &rect, ColorScheme scheme) const;
};

} // namespace quillbox
