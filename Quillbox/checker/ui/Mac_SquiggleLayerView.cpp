/*
 * Paints wavy underlines and one highlight on a transparent widget that takes no mouse events.
 * Setting either stores it, asks for a repaint and emits a signal, so that a listener can update
 * what it derives from the painted pixels. The shapes come from static functions, which lets other
 * code measure them without painting.
 */
#include "Quillbox/checker/ui/Mac_SquiggleLayerView.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Palette.h"

#include <QEvent>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace quillbox {

Mac_SquiggleLayerView::Mac_SquiggleLayerView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void Mac_SquiggleLayerView::setUnderlines(QList<Underline> underlines)
{
    m_underlines = std::move(underlines);
    update();
    Q_EMIT contentChanged();
}

void Mac_SquiggleLayerView::setHighlight(std::optional<QRectF> highlight)
{
    m_highlight = highlight;
    update();
    Q_EMIT contentChanged();
}

void Mac_SquiggleLayerView::setTranslucent(bool translucent)
{
    // Nothing is emitted from here: the overlay window calls this while answering contentChanged,
    // and a signal would run its shape update a second time.
    if (m_translucent == translucent)
        return;
    m_translucent = translucent;
    update();
}

QPolygonF Mac_SquiggleLayerView::wave(const QRectF &rect)
{
    // Screen y grows downwards here, so the wave's first half rises into the text as it does on paper.
    const qreal x0 = rect.left();
    const qreal y0 = rect.bottom();
    QPolygonF points{QPointF(x0, y0)};
    // The first step repeats the corner point. For a rectangle from x 10 to 16 with its bottom at
    // 20, the wave is at about 18.7 at x 11, back at 20 at x 13, about 21.3 at x 14 and at 20
    // again at x 16.
    for (qreal x = x0; x <= rect.right(); x += 1)
        points.append(QPointF(x, y0 - amplitude * std::sin(2 * std::numbers::pi * (x - x0) / period)));
    return points;
}

QPainterPath Mac_SquiggleLayerView::highlightShape(const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect.adjusted(-2, -1, 2, 1), 3, 3);
    return path;
}

QColor Mac_SquiggleLayerView::highlightColor(ColorScheme scheme)
{
    QColor blue = Palette::accent().resolve(scheme);
    blue.setAlphaF(0.22F);
    return blue;
}

void Mac_SquiggleLayerView::paint(QPainter &painter, bool translucent) const
{
    painter.setRenderHint(QPainter::Antialiasing, translucent);
    if (m_highlight) {
        const QColor color = highlightColor(Appearance::current());
        if (translucent) {
            painter.fillPath(highlightShape(*m_highlight), color);
        } else {
            // A see-through fill would cover the text in solid blue: only the outline shows.
            QColor outline = color;
            outline.setAlphaF(1);
            painter.strokePath(highlightShape(*m_highlight), QPen(outline, 1));
        }
    }
    for (const Underline &underline : m_underlines) {
        painter.setPen(QPen(underline.color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Any width below 1 gives a dot, as the loop in wave() then runs once and both points are
        // the same corner.
        const QPolygonF points = wave(underline.rect);
        // A line that goes nowhere draws nothing; its round caps would have made a dot.
        if (points.boundingRect().isNull())
            painter.drawPoint(points.front());
        else
            painter.drawPolyline(points);
    }
}

void Mac_SquiggleLayerView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        update();
        Q_EMIT paletteChanged();
    }
    QWidget::changeEvent(event);
}

void Mac_SquiggleLayerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Source mode replaces the old pixels with transparent ones; painting transparent in the usual
    // mode would change nothing. The usual mode is restored so that the highlight and the lines
    // blend over each other.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paint(painter, m_translucent);
}

} // namespace quillbox
