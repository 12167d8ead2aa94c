#include "Quillbox/checker/ui/OverlayDesktop.h"

#include "Quillbox/platform/accessibility/Mac_AXGeometry.h"
#include "Quillbox/platform/accessibility/Mac_FocusedFieldSnapshot.h"
#include "Quillbox/platform/input/X11PointerEventMonitor.h"

#include <QCursor>

namespace quillbox {

namespace {

QRectF toScreen(const QRect &rect)
{
    return Mac_AXGeometry::toScreen(rect, Mac_AXGeometry::devicePixelRatio());
}

class AccessibilityOverlayDesktop final : public OverlayDesktop
{
public:
    AccessibilityOverlayDesktop()
    {
        relay(&X11PointerEventMonitor::moved, &PointerHandlers::moved);
        relay(&X11PointerEventMonitor::scrolled, &PointerHandlers::scrolled);
        relay(&X11PointerEventMonitor::pressed, &PointerHandlers::pressed);
    }

    QRectF allScreensFrame() override { return Mac_AXGeometry::allScreensFrame(); }

    QList<SpanRect> spanRects(const QList<ResolvedGrammarSpan> &spans, const Mac_AXElement &element,
                              const QString &value, QPointF origin) override
    {
        QList<TextRange> ranges;
        for (const ResolvedGrammarSpan &span : spans)
            ranges.append(span.range);
        QList<SpanRect> placed;
        for (const Mac_AXGeometry::RangeRect &range : Mac_AXGeometry::spanRects(ranges, element, value, origin))
            placed.append({spans.at(range.index), range.rect});
        return placed;
    }

    TextPlacement textPlacement(const Mac_AXElement &element, const QString &value) override
    {
        TextPlacement placement;
        if (const std::optional<QRect> rect = element.frame())
            placement.field = toScreen(*rect);
        // The first character that is drawn: a line break may have no place of its own.
        qsizetype first = 0;
        while (first < value.size() && value.at(first).isSpace())
            ++first;
        if (first < value.size()) {
            if (const std::optional<QRect> rect = element.boundsForRange({first, 1}, value))
                placement.firstCharacter = toScreen(*rect);
        }
        return placement;
    }

    // The text start only while it is in view; the glyph goes by the visible area otherwise.
    std::optional<QRectF> textStartRect(const Mac_AXElement &element) override
    {
        const std::optional<QRect> rect = Mac_AXGeometry::textStartRect(element);
        if (!rect)
            return std::nullopt;
        const std::optional<QRect> visible = Mac_AXGeometry::visibleArea(element);
        if (visible && !visible->intersects(*rect))
            return std::nullopt;
        return toScreen(*rect);
    }

    // What the user sees of the field, not the whole of a scrolled one.
    std::optional<QRectF> frame(const Mac_AXElement &element) override
    {
        const std::optional<QRect> rect = Mac_AXGeometry::visibleArea(element);
        if (!rect || rect->isEmpty())
            return std::nullopt;
        return toScreen(*rect);
    }

    std::optional<QString> focusedFieldValue() override
    {
        const std::optional<Mac_FocusedFieldSnapshot> snapshot = Mac_FocusedFieldSnapshot::capture();
        return snapshot ? std::optional(snapshot->value) : std::nullopt;
    }

    QPointF pointerPosition() override { return QCursor::pos(); }

    void startPointerMonitor(PointerHandlers handlers) override
    {
        m_handlers = std::move(handlers);
        m_monitor.start();
    }

    void stopPointerMonitor() override { m_monitor.stop(); }

    QPointF toDevicePixels(QPointF point) override { return point * Mac_AXGeometry::devicePixelRatio(); }

    void replaceSpan(AXTextWriter::Request request) override { AXTextWriter::replaceSpan(std::move(request)); }

private:
    // The monitor's signal runs the handler given for it. A handler may start the monitor again with
    // others, so each runs from a copy.
    void relay(void (X11PointerEventMonitor::*signal)(), std::function<void()> PointerHandlers::*handler)
    {
        QObject::connect(&m_monitor, signal, &m_monitor, [this, handler] {
            const std::function<void()> run = m_handlers.*handler;
            if (run)
                run();
        });
    }

    PointerHandlers m_handlers;
    X11PointerEventMonitor m_monitor;
};

} // namespace

OverlayDesktop::~OverlayDesktop() = default;

OverlayDesktop &OverlayDesktop::standard()
{
    // Never destroyed: its display connection outlives the application object.
    static auto *const desktop = new AccessibilityOverlayDesktop;
    return *desktop;
}

} // namespace quillbox
