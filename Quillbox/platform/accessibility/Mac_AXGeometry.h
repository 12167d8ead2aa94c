#pragma once

#include "Quillbox/platform/accessibility/Mac_AXElement.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <functional>
#include <optional>

namespace quillbox {

// Where a range of another application's text is on screen, one rectangle for each line it runs over.
// Applications answer range extents unevenly, so this tries the whole range (checked against its first
// and last characters), then character by character, then the static-text lines under the field, and
// never answers a rectangle that cannot be one line of text. Rectangles from the bus are in device pixels; the limits
// on them are in points, and toScreen turns them into our windows' logical coordinates. Text scrolled out of the
// field's view is never placed. GUI thread only.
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

    // How a text element answers extents: of a range, and of the one character at a UTF-16 offset;
    // and where the part of it in view ends, when known.
    struct TextReader {
        std::function<std::optional<QRect>(TextRange)> range;
        std::function<std::optional<QRect>(qsizetype)> character;
        std::optional<int> viewBottom = std::nullopt;
    };

    // The range's rectangle when it lies on one line; none otherwise.
    static std::optional<QRect> rect(TextRange range, const Mac_AXElement &element, const QString &value);
    // The range's rectangle on each line it runs over, top line first; empty when its answers place it
    // nowhere. After a line break no lower than the line before it, the range is placed from the lines
    // before it when the view puts every paragraph at the first one's height, and empty otherwise.
    static QList<QRect> lineRects(TextRange range, const Mac_AXElement &element, const QString &value,
                                  std::optional<int> viewBottom = std::nullopt);
    static QList<QRect> lineRects(TextRange range, const QString &value, const TextReader &read);
    // The characters' rectangles as read answers them, united line by line: a new rectangle where a
    // character stands on another line than the one read before it, or follows a line break of value.
    // At most 200 characters are read; line breaks and characters without area are passed over. The
    // walk stops at text after a line break that is not below the line before it, and answers nothing
    // when the first four characters say nothing.
    static QList<QRect> characterLines(TextRange range, const QString &value,
                                       const std::function<std::optional<QRect>(qsizetype)> &read);
    static void staticTextLines(const Mac_AXElement &element, int depth, QList<Line> &lines);
    static QList<Line> placeLines(const QList<Line> &found, const QString &value);
    static std::optional<QRect> lineRect(TextRange range, const QList<Line> &lines);
    // One rectangle per line of each range, in range order, in logical coordinates relative to origin
    // and cut to the field's visible area; lines without a usable rectangle, or wholly out of view, are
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
    // The range's lines as the application's answers give them, before they are checked against the
    // line before the range.
    static QList<QRect> measured(TextRange range, const QString &value, const TextReader &read);
    // The lines of a range in a paragraph that the view puts at the first paragraph's height (Qt's
    // plain text views do: they tell each paragraph's soft wraps but lay every paragraph out from the
    // top), moved down by the lines of the paragraphs before it, each of the first line's height.
    // Empty when the view is not one of those, or when its text does not end inside its view.
    static QList<QRect> placedBelowEarlierLines(QList<QRect> lines, TextRange range, const QString &value,
                                                const TextReader &read);
};

} // namespace quillbox
