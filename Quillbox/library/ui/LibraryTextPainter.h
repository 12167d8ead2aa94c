#pragma once

#include "Quillbox/design/FontWeight.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace quillbox {

// One-line texts as the library draws them: plain text (never rich text), cut at the end with an
// ellipsis when they lack room, vertically centred in their rectangle.
namespace LibraryTextPainter {

QFont font(qreal pointSize, FontWeight weight, qreal tracking = 0);
qreal width(const QString &text, const QFont &font);
// Returns the width drawn.
qreal draw(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &color,
           Qt::Alignment alignment = Qt::AlignLeft);

} // namespace LibraryTextPainter

} // namespace quillbox
