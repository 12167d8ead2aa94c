/*
 * Answers from rectangles stored by range, asks the desktop in one call for the ranges still
 * missing, and empties the store first when the placement has changed.
 */
#include "Quillbox/checker/ui/SpanRectCache.h"

#include <QSet>

namespace quillbox {

QList<OverlayDesktop::SpanRect> SpanRectCache::rects(const QList<ResolvedGrammarSpan> &spans, Placement placement,
                                                     OverlayDesktop &desktop)
{
    if (m_placement != placement) {
        m_rects.clear();
        m_placement = std::move(placement);
    }
    QList<ResolvedGrammarSpan> asked;
    QSet<RangeKey> askedRanges;
    for (const ResolvedGrammarSpan &span : spans) {
        const RangeKey key(span.range.location, span.range.length);
        if (!m_rects.contains(key) && !askedRanges.contains(key)) {
            askedRanges.insert(key);
            asked.append(span);
        }
    }
    if (!asked.isEmpty()) {
        // Entered before the call, so a range that comes back without rectangles still counts as
        // asked at the next layout.
        for (const RangeKey &key : std::as_const(askedRanges))
            m_rects.insert(key, {});
        for (const OverlayDesktop::SpanRect &placed :
             desktop.spanRects(asked, m_placement->element, m_placement->text, m_placement->origin))
            m_rects[RangeKey(placed.span.range.location, placed.span.range.length)].append(placed.rect);
    }
    QList<OverlayDesktop::SpanRect> placed;
    // Spans that share a range were asked for once; here each gets the rectangles, paired with the
    // caller's own span.
    for (const ResolvedGrammarSpan &span : spans) {
        for (const QRectF &rect : m_rects.value(RangeKey(span.range.location, span.range.length)))
            placed.append({span, rect});
    }
    return placed;
}

void SpanRectCache::clear()
{
    m_placement.reset();
    m_rects.clear();
}

} // namespace quillbox
