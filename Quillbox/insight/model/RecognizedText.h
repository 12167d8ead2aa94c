#pragma once

#include "Quillbox/core/AITranslationText.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QUuid>

#include <optional>

namespace quillbox {

struct RecognizedLine;

// One recognised line of an image: its text, its translation once there is one, and the corners of
// its quadrilateral in image pixels (origin top left, y downwards). Corners are not clamped to the
// image; the edge from topLeft to topRight gives the line's direction.
struct RecognizedText {
    QUuid id;
    QString original;
    std::optional<QString> translated;
    QPointF topLeft;
    QPointF topRight;
    QPointF bottomRight;
    QPointF bottomLeft;

    // A new box with a fresh id and no translation.
    static RecognizedText fromLine(const RecognizedLine &line);

    bool operator==(const RecognizedText &other) const = default;
};

// Gives every box the translation of the first answer item whose original equals its own
// (canonically equivalent texts count as equal; nothing is trimmed), or its own text when no item
// matches or the match has none. Items are never used up; items that match no box are ignored.
void applyImageTranslations(QList<RecognizedText> &boxes, const QList<AITranslationText> &answer);

} // namespace quillbox
