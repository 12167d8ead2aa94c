/*
 * Answers the overlay's questions about screens, fields and the pointer from Qt, the accessibility
 * geometry and an X11 pointer monitor. Rectangles read from accessibility pass through toScreen,
 * and points going the other way through toDevicePixels; both use the primary screen's pixel
 * ratio, so the two must change together. Callers reach the one shared instance through
 * OverlayDesktop::standard().
 */
#include "Quillbox/checker/overlay/OverlayDesktop.h"

#include "Quillbox/platform/accessibility/Mac_AXEditableText.h"
#include "Quillbox/platform/accessibility/Mac_AXGeometry.h"
#include "Quillbox/platform/accessibility/Mac_FocusedFieldSnapshot.h"
#include "Quillbox/platform/input/X11PointerEventMonitor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace quillbox {

namespace {

qreal devicePixelRatio()
{
    // Without a primary screen the ratio falls back to 1, which leaves sizes as they are.
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

QRectF toScreen(const QRect &rect)
{
    return Mac_AXGeometry::toScreen(rect, devicePixelRatio());
}

class AccessibilityOverlayDesktop final : public OverlayDesktop
{
public:
    QRectF allScreensFrame() override
    {
        // Starts null, and uniting with a null rectangle gives the other one; with no screens the
        // result stays null, which callers can test for.
        QRectF united;
        const QList<QScreen *> screens = QGuiApplication::screens();
        for (const QScreen *screen : screens)
            united |= QRectF(screen->geometry());
        return united;
    }

    QList<SpanRect> spanRects(const QList<ResolvedGrammarSpan> &spans, const Mac_AXElement &element,
                              const QString &value, QPointF origin) override
    {
        // The result may be shorter than the spans: one without a usable rectangle is left out.
        // Each entry therefore carries its span, and callers must not match the two lists by
        // index.
        QList<SpanRect> placed;
        std::optional<QList<Mac_AXGeometry::Line>> lines;
        for (const ResolvedGrammarSpan &span : spans) {
            std::optional<QRect> rect = Mac_AXGeometry::rect(span.range, element, value);
            if (!rect) {
                // The static-text tree is walked once per layout, and only when a span needs it.
                if (!lines) {
                    QList<Mac_AXGeometry::Line> found;
                    Mac_AXGeometry::staticTextLines(element, 0, found);
                    lines = Mac_AXGeometry::placeLines(found, value);
                }
                rect = Mac_AXGeometry::lineRect(span.range, *lines);
            }
            // The size test covers both sources, the direct answer for the range and the fallback
            // from the static-text lines.
            if (!rect || !Mac_AXGeometry::isLineSized(*rect))
                continue;
            // The origin is taken off to give view coordinates: with an origin of (-1920, 0), a
            // rectangle at x 100 lands at x 2020.
            placed.append({span, toScreen(*rect).translated(-origin)});
        }
        return placed;
    }

    std::optional<QRectF> textStartRect(const Mac_AXElement &element) override
    {
        const std::optional<QRect> rect = Mac_AXGeometry::textStartRect(element);
        return rect ? std::optional(toScreen(*rect)) : std::nullopt;
    }

    std::optional<QRectF> frame(const Mac_AXElement &element) override
    {
        const std::optional<QRect> rect = element.frame();
        return rect ? std::optional(toScreen(*rect)) : std::nullopt;
    }

    std::optional<QString> focusedFieldValue() override
    {
        // Reads whichever field has the focus at this moment, which need not be the element passed
        // to the other calls.
        const std::optional<Mac_FocusedFieldSnapshot> snapshot = Mac_FocusedFieldSnapshot::capture();
        return snapshot ? std::optional(snapshot->value) : std::nullopt;
    }

    QPointF pointerPosition() override { return QCursor::pos(); }

    void startPointerMonitor(PointerHandlers handlers) override
    {
        m_monitor.start({std::move(handlers.moved), std::move(handlers.scrolled), std::move(handlers.pressed)});
    }

    void stopPointerMonitor() override { m_monitor.stop(); }

    QPointF toDevicePixels(QPointF point) override { return point * devicePixelRatio(); }

    void setSelectedRange(const Mac_AXElement &element, TextRange range) override
    {
        Mac_AXEditableText::setSelectedRange(element, range);
    }

    void replaceSpan(AXTextWriter::Request request) override { AXTextWriter::replaceSpan(std::move(request)); }

private:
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
