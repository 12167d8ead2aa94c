#pragma once

#include "Quillbox/design/ColorScheme.h"
#include "Quillbox/design/LabelEnvironment.h"

#include <QPainterPath>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace quillbox {

// A surface put behind and over some content (glass chip, translator surface, static glass icon).
// paint() draws it with content into any painter; ModifiedView is the widget form.
class ViewModifier
{
public:
    virtual ~ViewModifier();

    // Behind, then the content clipped to the shape, then over, all clipped to the shape.
    void paint(QPainter &painter, const QRectF &rect, ColorScheme scheme,
               const std::function<void(QPainter &)> &content = {}) const;

    virtual void paintBehind(QPainter &painter, const QRectF &rect, ColorScheme scheme) const = 0;
    virtual void paintOver(QPainter &painter, const QRectF &rect, ColorScheme scheme) const;
    virtual QPainterPath shape(const QRectF &rect) const = 0;
    // The font and colours a label inside takes.
    virtual LabelEnvironment labelEnvironment(ColorScheme scheme) const;
    // A modifier that sets a frame of its own (the static icon); none keeps the content's size.
    virtual std::optional<QSizeF> fixedSize() const { return std::nullopt; }
    virtual std::unique_ptr<ViewModifier> clone() const = 0;
};

} // namespace quillbox
