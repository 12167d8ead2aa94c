#pragma once

#include "Quillbox/design/ColorScheme.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace quillbox {

// The overlay's only view: a wavy line under each finding and the highlight of the finding whose card is
// open. It holds no logic; its owner writes both and the view repaints.
class Mac_SquiggleLayerView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_SquiggleLayerView)

public:
    struct Underline {
        // The finding's text in view coordinates; the wave runs along its bottom edge.
        QRectF rect;
        QColor color;

        bool operator==(const Underline &other) const = default;
    };

    static constexpr qreal lineWidth = 1.5;
    static constexpr qreal amplitude = 1.5;
    static constexpr qreal period = 6;

    explicit Mac_SquiggleLayerView(QWidget *parent = nullptr);

    QList<Underline> underlines() const { return m_underlines; }
    void setUnderlines(QList<Underline> underlines);
    std::optional<QRectF> highlight() const { return m_highlight; }
    void setHighlight(std::optional<QRectF> highlight);

    // The wave under a rectangle: its bottom-left corner, then one point per whole unit of width from there,
    // up to the last one not beyond the right edge. A zero width keeps its two points, which draw a dot.
    static QPolygonF wave(const QRectF &rect);
    // The highlight's rounded rectangle around a finding's rectangle.
    static QPainterPath highlightShape(const QRectF &rect);
    // The system blue of the scheme, at the opacity the highlight is filled with.
    static QColor highlightColor(ColorScheme scheme);

    // Paints the highlight, then every underline in order. Without antialiasing and with the highlight as an
    // outline, for a window that cannot be translucent and shows exactly the pixels painted.
    void paint(QPainter &painter, bool translucent) const;
    // Whether the window shows this view translucently; paints as paint() does for that.
    void setTranslucent(bool translucent);
    bool isTranslucent() const { return m_translucent; }

Q_SIGNALS:
    // The underlines or the highlight were replaced.
    void contentChanged();
    // The desktop's palette changed: the highlight repaints in its scheme, the owner recolours the underlines.
    void paletteChanged();

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Underline> m_underlines;
    std::optional<QRectF> m_highlight;
    bool m_translucent = true;
};

} // namespace quillbox
