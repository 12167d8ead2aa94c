#pragma once

#include <QPointF>
#include <QString>

namespace quillbox {

// One line of text found in an image: its text and the four corners of its quadrilateral, in image
// pixels with the origin at the top left (y grows downwards). The edge from topLeft to topRight runs
// along the line.
struct RecognizedLine {
    QString text;
    QPointF topLeft;
    QPointF topRight;
    QPointF bottomRight;
    QPointF bottomLeft;

    bool operator==(const RecognizedLine &other) const = default;
};

} // namespace quillbox
