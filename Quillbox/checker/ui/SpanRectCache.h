#pragma once

#include "Quillbox/checker/model/ResolvedGrammarSpan.h"
#include "Quillbox/checker/ui/OverlayDesktop.h"
#include "Quillbox/platform/accessibility/Mac_AXElement.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace quillbox {

// The rectangles the desktop gave for the span ranges of one field text, while the field stays where it
// was: a layout asks the other application only for the ranges it has not asked for under the same
// text and placement, so a new result asks for the spans it adds and a redraw asks for none. A range
// that was given no rectangle is kept as such. GUI thread only.
class SpanRectCache
{
public:
    // What the rectangles hold for: the field, its text, where the screens start, and where the field
    // and its text are on screen.
    struct Placement {
        Mac_AXElement element;
        QString text;
        QPointF origin;
        OverlayDesktop::TextPlacement field;

        bool operator==(const Placement &other) const = default;
    };

    // The spans' rectangles, one per line, in span order, as OverlayDesktop::spanRects gives them; a
    // placement other than the last one's forgets every rectangle first.
    QList<OverlayDesktop::SpanRect> rects(const QList<ResolvedGrammarSpan> &spans, Placement placement,
                                          OverlayDesktop &desktop);
    void clear();

private:
    using RangeKey = QPair<qsizetype, qsizetype>;

    std::optional<Placement> m_placement;
    QHash<RangeKey, QList<QRectF>> m_rects;
};

} // namespace quillbox
