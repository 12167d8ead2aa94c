#pragma once

#include "Quillbox/checker/ui/OverlayDesktop.h"

#include <QHash>

namespace quillbox::test {

// The other application's field as the overlay sees it: rectangles by span location in screen
// coordinates (one per line of a span), the field's text start and frame, the pointer and its monitor, and every write.
// Each accessibility read is counted.
class FakeOverlayDesktop final : public OverlayDesktop
{
public:
    QRectF allScreensFrame() override { return screens; }
    QList<SpanRect> spanRects(const QList<ResolvedGrammarSpan> &spans, const Mac_AXElement &, const QString &,
                              QPointF origin) override
    {
        ++reads;
        QList<qsizetype> locations;
        for (const ResolvedGrammarSpan &span : spans)
            locations.append(span.range.location);
        askedLocations.append(locations);
        QList<SpanRect> placed;
        for (const ResolvedGrammarSpan &span : spans) {
            if (!rects.contains(span.range.location))
                continue;
            placed.append({span, rects.value(span.range.location).translated(-origin)});
            for (const QRectF &line : laterLines.value(span.range.location))
                placed.append({span, line.translated(-origin)});
        }
        return placed;
    }
    // The field's frame, and where its text is: here every rectangle it holds, united, so that text
    // that moved moves it.
    TextPlacement textPlacement(const Mac_AXElement &, const QString &) override
    {
        ++reads;
        QRectF text;
        for (auto it = rects.cbegin(); it != rects.cend(); ++it)
            text = text.united(it.value());
        for (const QList<QRectF> &lines : std::as_const(laterLines))
            for (const QRectF &line : lines)
                text = text.united(line);
        return {fieldFrame, text.isNull() ? std::nullopt : std::optional(text)};
    }
    std::optional<QRectF> textStartRect(const Mac_AXElement &) override
    {
        ++reads;
        return textStart;
    }
    std::optional<QRectF> frame(const Mac_AXElement &) override
    {
        ++reads;
        return fieldFrame;
    }
    std::optional<QString> focusedFieldValue() override
    {
        ++reads;
        return value;
    }
    QPointF pointerPosition() override { return pointer; }
    void startPointerMonitor(PointerHandlers handlers) override { monitor = std::move(handlers); }
    void stopPointerMonitor() override { monitor.reset(); }
    QPointF toDevicePixels(QPointF point) override { return point * devicePixelRatio; }
    void replaceSpan(AXTextWriter::Request request) override { writes.append(std::move(request)); }

    // Moves the pointer there, as the monitor would report it.
    void movePointer(QPointF to)
    {
        pointer = to;
        if (monitor && monitor->moved)
            monitor->moved();
    }
    void press(QPointF at)
    {
        pointer = at;
        if (monitor && monitor->pressed)
            monitor->pressed();
    }

    // Two screens side by side, the second one left of the primary.
    QRectF screens{-1280, 0, 3200, 1080};
    QHash<qsizetype, QRectF> rects;
    // The rectangles on the lines after the first of a span that runs over several.
    QHash<qsizetype, QList<QRectF>> laterLines;
    std::optional<QRectF> textStart;
    std::optional<QRectF> fieldFrame;
    std::optional<QString> value;
    QPointF pointer{-1000, -1000};
    std::optional<PointerHandlers> monitor;
    qreal devicePixelRatio = 1;
    int reads = 0;
    // The span locations of each spanRects call.
    QList<QList<qsizetype>> askedLocations;
    QList<AXTextWriter::Request> writes;
};

} // namespace quillbox::test
