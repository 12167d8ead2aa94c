#pragma once

#include "Quillbox/platform/accessibility/Mac_AXElement.h"

#include <QList>
#include <QRect>
#include <QRectF>

#include <optional>

namespace quillbox {

// Where a range of another application's text is on screen. Applications answer range extents
// unevenly, so this tries the whole range, then character by character, then the static-text lines
// under the field, and never answers a rectangle that cannot be one line of text. Rectangles from
// the bus are in device pixels; toScreen turns them into our windows' logical coordinates.
// GUI thread only.
class Mac_AXGeometry
{
public:
    struct Line {
        QString text;
        QRect frame;
        Mac_AXElement element;
        TextRange valueRange;
    };

    static std::optional<QRect> rect(TextRange range, const Mac_AXElement &element, const QString &value);
    static void staticTextLines(const Mac_AXElement &element, int depth, QList<Line> &lines);
    static QList<Line> placeLines(const QList<Line> &found, const QString &value);
    static std::optional<QRect> lineRect(TextRange range, const QList<Line> &lines);
    static std::optional<QRect> firstGlyphRect(const QString &text, const Mac_AXElement &element);
    static std::optional<QRect> textStartRect(const Mac_AXElement &element);
    // Device pixels of the bus to logical coordinates of our windows.
    static QRectF toScreen(const QRect &rect, qreal devicePixelRatio);

    static bool isLineSized(const QRect &rect);
};

} // namespace quillbox
