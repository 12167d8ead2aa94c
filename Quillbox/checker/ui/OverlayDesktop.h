#pragma once

#include "Quillbox/checker/model/AXTextWriter.h"
#include "Quillbox/checker/model/ResolvedGrammarSpan.h"
#include "Quillbox/platform/accessibility/Mac_AXElement.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>

namespace quillbox {

// What the overlay reads and writes of the other applications: where the field's text is on screen,
// the focused field's text, the pointer, and the write of a correction. Rectangles and points are in
// our windows' logical screen coordinates unless a name says device pixels. The standard one is AT-SPI,
// XInput 2 and the text writer; tests use a fake. GUI thread only.
class OverlayDesktop
{
public:
    struct SpanRect {
        ResolvedGrammarSpan span;
        QRectF rect;
    };
    // Where the field and its first character are on screen, in view or not: both stay put while
    // nothing moves the text, and one of them moves when the window moves, the field changes size or
    // its text scrolls.
    struct TextPlacement {
        std::optional<QRectF> field;
        std::optional<QRectF> firstCharacter;

        bool operator==(const TextPlacement &other) const = default;
    };
    struct PointerHandlers {
        std::function<void()> moved;
        std::function<void()> scrolled;
        // A left or right press, anywhere.
        std::function<void()> pressed;
    };

    virtual ~OverlayDesktop();

    static OverlayDesktop &standard();

    // The union of every screen; a null rectangle without screens.
    virtual QRectF allScreensFrame() = 0;
    // One rectangle per line a span runs over, in span order, relative to origin, cut to the part of
    // the field in view; lines that have no rectangle a line of text could have, or lie out of view,
    // are left out.
    virtual QList<SpanRect> spanRects(const QList<ResolvedGrammarSpan> &spans, const Mac_AXElement &element,
                                      const QString &value, QPointF origin)
        = 0;
    virtual TextPlacement textPlacement(const Mac_AXElement &element, const QString &value) = 0;
    // Where the field's text starts, while that is in view.
    virtual std::optional<QRectF> textStartRect(const Mac_AXElement &element) = 0;
    // The part of the field in view: its frame cut to what scrolls it and to its window.
    virtual std::optional<QRectF> frame(const Mac_AXElement &element) = 0;
    // The focused field's text as the checker may read it; none when no field can be read.
    virtual std::optional<QString> focusedFieldValue() = 0;

    virtual QPointF pointerPosition() = 0;
    // Reports the pointer in every application until stopped; starting again replaces the handlers.
    virtual void startPointerMonitor(PointerHandlers handlers) = 0;
    virtual void stopPointerMonitor() = 0;
    // A logical screen point in the device pixels synthesized events use.
    virtual QPointF toDevicePixels(QPointF point) = 0;

    virtual void replaceSpan(AXTextWriter::Request request) = 0;
};

} // namespace quillbox
