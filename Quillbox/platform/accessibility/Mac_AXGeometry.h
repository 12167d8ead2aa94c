#pragma once

#include "Quillbox/platform/accessibility/Mac_AXElement.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <optional>

namespace quillbox {

// Where a range of another application's text is on screen. Applications answer range extents
// unevenly, so this tries the whole range (checked against its first and last characters), then
// character by character, then the static-text lines under the field, and never answers a rectangle
// that cannot be one line of text. Rectangles from the bus are in device pixels; the limits on them
// are in points, and toScreen turns them into our windows' logical coordinates. Text scrolled out of
// the field's view is never placed. GUI thread only.
class Mac_AXGeometry
{
public:
    struct Line {
        QString text;
        QRect frame;
        Mac_AXElement element;
        TextRange valueRange;
    };
    // Where one of the ranges asked about is drawn: its index among them and its rectangle.
    struct RangeRect {
        qsizetype index;
        QRectF rect;
    };

    static std::optional<QRect> rect(TextRange range, const Mac_AXElement &element, const QString &value);
    static void staticTextLines(const Mac_AXElement &element, int depth, QList<Line> &lines);
    static QList<Line> placeLines(const QList<Line> &found, const QString &value);
    static std::optional<QRect> lineRect(TextRange range, const QList<Line> &lines);
    // At most one rectangle per range, in range order, in logical coordinates relative to origin and
    // cut to the field's visible area; ranges without a usable rectangle, or wholly out of view, are
    // left out.
    static QList<RangeRect> spanRects(const QList<TextRange> &ranges, const Mac_AXElement &element,
                                      const QString &value, QPointF origin);
    static std::optional<QRect> firstGlyphRect(const QString &text, const Mac_AXElement &element);
    static std::optional<QRect> textStartRect(const Mac_AXElement &element);
    // The part of the field the user sees, in device pixels: its frame cut to the frames of its
    // scrolling ancestors and its window. None when the field has no frame; empty when none of it shows.
    static std::optional<QRect> visibleArea(const Mac_AXElement &element);
    // Device pixels of the bus to logical coordinates of our windows.
    static QRectF toScreen(const QRect &rect, qreal devicePixelRatio);
    // The union of every screen, in logical coordinates; a null rectangle without screens.
    static QRectF allScreensFrame();
    // Device pixels per logical pixel of the primary screen; 1 without one.
    static qreal devicePixelRatio();

    // A rectangle in device pixels that one line of text could have: some width, and a height above 0
    // and at most 80 points.
    static bool isLineSized(const QRect &rect, qreal devicePixelRatio);
    // The stand-in for a text start at the frame's top-left corner: 1 point wide, at most 22 points high.
    static QRect startMarker(const QRect &frame, qreal devicePixelRatio);
    // Whether a range's answer spans from its first character to its last, as a line of text would
    // (some applications include the character after the range, or put every line on the first).
    static bool agreesWithCharacters(const QRect &range, const QRect &first, const QRect &last);
    // Whether text placed at later lies on a line below the character at earlier, as text after a
    // line break does.
    static bool isBelow(const QRect &later, const QRect &earlier);

private:
    // The range's rectangle as the application's answers give it, before it is checked against the
    // line before it.
    static std::optional<QRect> measured(TextRange range, const Mac_AXElement &element, const QString &value);
};

} // namespace quillbox
