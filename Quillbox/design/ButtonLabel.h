#pragma once

#include "Quillbox/design/FontWeight.h"
#include "Quillbox/design/LabelEnvironment.h"

#include <QColor>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <QVector>

#include <optional>

class QPainter;

namespace quillbox {

// The label of a styled button: a row of texts and symbols, vertically centred, built fluently:
//   ButtonLabel().symbol("clipboard", 14, FontWeight::medium).text(tr("Paste"), 12, FontWeight::medium).spacing(6)
// Sizes and weights left out come from the style. The modifiers after an item change that item.
class ButtonLabel
{
public:
    ButtonLabel &text(const QString &text, qreal pointSize = 0, std::optional<FontWeight> weight = std::nullopt);
    ButtonLabel &symbol(const QString &name, qreal pointSize = 0, std::optional<FontWeight> weight = std::nullopt);
    // The last item in the style's secondary colour instead of its foreground.
    ButtonLabel &secondary();
    ButtonLabel &color(const QColor &color);
    ButtonLabel &opacity(qreal opacity);
    // The last item turns by this many degrees as the style's flag comes on (a chevron that flips).
    ButtonLabel &rotatedWhenOn(qreal degrees);
    // Upper-cased text with a letter tracking in points.
    ButtonLabel &tracking(qreal points);
    ButtonLabel &spacing(qreal spacing);
    ButtonLabel &padding(const QMarginsF &padding);
    // A single text that wraps onto further lines, aligned leading, instead of one line.
    ButtonLabel &wraps();

    bool isEmpty() const { return m_items.isEmpty(); }
    // The label's texts joined by spaces, as a screen reader says it; empty for symbols alone.
    QString spokenText() const;
    bool isWrapping() const { return m_wraps; }
    // The natural size; a wrapping label breaks its lines at maxWidth (padding included).
    QSizeF size(const LabelEnvironment &environment, qreal maxWidth = -1) const;
    // Paints the label centred in rect (leading for a wrapping label).
    void paint(QPainter &painter, const QRectF &rect, const LabelEnvironment &environment) const;

    bool operator==(const ButtonLabel &) const = default;

private:
    struct Item {
        bool isSymbol = false;
        QString value;
        qreal pointSize = 0;
        std::optional<FontWeight> weight;
        bool isSecondary = false;
        std::optional<QColor> color;
        qreal opacity = 1;
        qreal rotationWhenOn = 0;
        qreal tracking = 0;
        bool operator==(const Item &) const = default;
    };

    QSizeF itemSize(const Item &item, const LabelEnvironment &environment) const;
    QColor itemColor(const Item &item, const LabelEnvironment &environment) const;

    QVector<Item> m_items;
    qreal m_spacing = 4;
    QMarginsF m_padding;
    bool m_wraps = false;
};

} // namespace quillbox
