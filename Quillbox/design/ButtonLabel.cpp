/*
 * Describes a button's content as a row of text and symbol items and can measure and paint it.
 * Calls are chained: text and symbol append an item, and the item modifiers act on the last one
 * appended, so they must follow it. Values an item leaves open come from the LabelEnvironment
 * passed to size and paint, so both need the same environment to agree. A wrapping label takes a
 * separate path that lays out its first item over several lines.
 */
#include "Quillbox/design/ButtonLabel.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>

#include <cmath>

namespace quillbox {

namespace {

// Any tracking other than 0 also turns the text to capitals. Measuring and painting both get their
// font here, so the widths match what is drawn.
QFont itemFont(qreal pointSize, FontWeight weight, qreal tracking)
{
    QFont font = Fonts::system(pointSize, weight);
    if (tracking != 0) {
        font = Fonts::tracked(font, tracking);
        font.setCapitalization(QFont::AllUppercase);
    }
    return font;
}

struct WrappedText {
    QVector<QPair<QString, qreal>> lines; // text of each line and its top
    QSizeF size;
};

// Breaks text into lines and notes where each starts, for size and paint alike. A width of 0 or
// less means no limit.
WrappedText wrap(const QString &text, const QFont &font, qreal width, qreal lineSpacing)
{
    WrappedText result;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font);
    qreal y = 0, widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The huge width stands in for no limit, so text isn't broken for want of room.
        line.setLineWidth(width > 0 ? width : 1e6);
        if (!result.lines.isEmpty())
            y += lineSpacing;
        result.lines.append({text.mid(line.textStart(), line.textLength()), y});
        widest = std::max(widest, line.naturalTextWidth());
        y += metrics.height();
    }
    layout.endLayout();
    // Rounding the width up keeps the widest line from wrapping again when it is painted at this
    // size.
    result.size = QSizeF(std::ceil(widest), y);
    return result;
}

} // namespace

ButtonLabel &ButtonLabel::text(const QString &text, qreal pointSize, std::optional<FontWeight> weight)
{
    Item item;
    item.value = text;
    item.pointSize = pointSize;
    item.weight = weight;
    m_items.append(item);
    return *this;
}

QString ButtonLabel::spokenText() const
{
    QStringList texts;
    for (const Item &item : m_items) {
        // Symbols and blank texts are left out, so the joined string has no symbol names or
        // doubled separators from them.
        if (!item.isSymbol && !item.value.trimmed().isEmpty())
            texts.append(item.value.trimmed());
    }
    return texts.join(QLatin1Char(' '));
}

ButtonLabel &ButtonLabel::symbol(const QString &name, qreal pointSize, std::optional<FontWeight> weight)
{
    Item item;
    item.isSymbol = true;
    item.value = name;
    item.pointSize = pointSize;
    item.weight = weight;
    m_items.append(item);
    return *this;
}

ButtonLabel &ButtonLabel::secondary()
{
    // Without an item there is nothing to mark, and the call does nothing; the other item
    // modifiers do the same.
    if (!m_items.isEmpty())
        m_items.last().isSecondary = true;
    return *this;
}

ButtonLabel &ButtonLabel::color(const QColor &color)
{
    if (!m_items.isEmpty())
        m_items.last().color = color;
    return *this;
}

ButtonLabel &ButtonLabel::opacity(qreal opacity)
{
    if (!m_items.isEmpty())
        m_items.last().opacity = opacity;
    return *this;
}

ButtonLabel &ButtonLabel::rotatedWhenOn(qreal degrees)
{
    if (!m_items.isEmpty())
        m_items.last().rotationWhenOn = degrees;
    return *this;
}

ButtonLabel &ButtonLabel::tracking(qreal points)
{
    if (!m_items.isEmpty())
        m_items.last().tracking = points;
    return *this;
}

ButtonLabel &ButtonLabel::spacing(qreal spacing)
{
    // Unlike the item modifiers, this holds for the whole label and may be called at any point in
    // the chain; padding and wraps work alike.
    m_spacing = spacing;
    return *this;
}

ButtonLabel &ButtonLabel::padding(const QMarginsF &padding)
{
    m_padding = padding;
    return *this;
}

ButtonLabel &ButtonLabel::wraps()
{
    m_wraps = true;
    return *this;
}

QSizeF ButtonLabel::itemSize(const Item &item, const LabelEnvironment &environment) const
{
    // A size of 0 or less means the item takes the environment's size.
    const qreal pointSize = item.pointSize > 0 ? item.pointSize : environment.pointSize;
    if (item.isSymbol) {
        // A symbol takes a square box that depends on its point size alone, not on its name or
        // weight.
        const qreal side = SymbolIcon::boxSize(pointSize);
        return {side, side};
    }
    const QFontMetricsF metrics(itemFont(pointSize, item.weight.value_or(environment.weight), item.tracking));
    return {std::ceil(metrics.horizontalAdvance(item.value)), std::ceil(metrics.height())};
}

QColor ButtonLabel::itemColor(const Item &item, const LabelEnvironment &environment) const
{
    // An item's own colour wins over the secondary mark, which in turn wins over the foreground.
    const QColor base = item.color.value_or(item.isSecondary ? environment.secondary : environment.foreground);
    return withOpacity(base, item.opacity);
}

QSizeF ButtonLabel::size(const LabelEnvironment &environment, qreal maxWidth) const
{
    const qreal horizontalPadding = m_padding.left() + m_padding.right();
    const qreal verticalPadding = m_padding.top() + m_padding.bottom();
    // Only the first item counts in a wrapping label; later ones are neither measured nor painted.
    if (m_wraps && !m_items.isEmpty()) {
        const Item &item = m_items.first();
        const qreal pointSize = item.pointSize > 0 ? item.pointSize : environment.pointSize;
        const QFont font = itemFont(pointSize, item.weight.value_or(environment.weight), item.tracking);
        // maxWidth includes the padding: 200 with 12 on each side leaves 176 for the text. Without
        // a maximum, -1 asks wrap for no limit.
        const WrappedText text
            = wrap(item.value, font, maxWidth > 0 ? maxWidth - horizontalPadding : -1, environment.lineSpacing);
        return text.size + QSizeF(horizontalPadding, verticalPadding);
    }
    qreal width = 0, height = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        const QSizeF size = itemSize(m_items[i], environment);
        // Spacing precedes each item but the first: widths 16, 40 and 10 with spacing 4 add up to
        // 74.
        width += size.width() + (i > 0 ? m_spacing : 0);
        height = std::max(height, size.height());
    }
    return {width + horizontalPadding, height + verticalPadding};
}

void ButtonLabel::paint(QPainter &painter, const QRectF &rect, const LabelEnvironment &environment) const
{
    if (m_items.isEmpty())
        return;
    const QRectF inner = rect.marginsRemoved(m_padding);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (m_wraps) {
        const Item &item = m_items.first();
        const qreal pointSize = item.pointSize > 0 ? item.pointSize : environment.pointSize;
        const QFont font = itemFont(pointSize, item.weight.value_or(environment.weight), item.tracking);
        // Lines are broken afresh at the width really given, which may differ from the one size
        // was asked about.
        const WrappedText text = wrap(item.value, font, inner.width(), environment.lineSpacing);
        // The block of lines is centred vertically, while each line starts at the left edge.
        const qreal top = inner.top() + (inner.height() - text.size.height()) / 2;
        const qreal lineHeight = QFontMetricsF(font).height();
        painter.setFont(font);
        painter.setPen(itemColor(item, environment));
        for (const auto &[line, y] : text.lines)
            painter.drawText(QRectF(inner.left(), top + y, inner.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             line);
        painter.restore();
        return;
    }
    // Only the width of total is used below, so the vertical padding may stay in it.
    const QSizeF total = size(environment) - QSizeF(m_padding.left() + m_padding.right(), 0);
    qreal x = inner.left() + (inner.width() - total.width()) / 2;
    for (const Item &item : m_items) {
        const QSizeF size = itemSize(item, environment);
        const QRectF box(x, inner.center().y() - size.height() / 2, size.width(), size.height());
        const QColor color = itemColor(item, environment);
        // environment.on scales the turn: 0 leaves the item upright and 1 gives the full angle.
        const qreal rotation = item.rotationWhenOn * environment.on;
        painter.save();
        if (rotation != 0) {
            // Moving the origin to the box centre and back makes the item turn on the spot; a bare
            // rotate would swing it round the painter's origin.
            painter.translate(box.center());
            painter.rotate(rotation);
            painter.translate(-box.center());
        }
        if (item.isSymbol) {
            SymbolIcon::paint(painter, item.value, box, color, item.weight.value_or(environment.weight));
        } else {
            const qreal pointSize = item.pointSize > 0 ? item.pointSize : environment.pointSize;
            const QFont font = itemFont(pointSize, item.weight.value_or(environment.weight), item.tracking);
            const QFontMetricsF metrics(font);
            painter.setFont(font);
            painter.setPen(color);
            // A label squeezed below its natural width is cut short with an ellipsis.
            const qreal room = std::min(size.width(), inner.right() - x);
            const QString shown = room < size.width()
                ? metrics.elidedText(item.value, Qt::ElideRight, std::max(room, 0.0))
                : item.value;
            // Drawing at a baseline skips the layout work of rectangle-aligned text.
            const qreal baseline
                = box.top() + (box.height() - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent();
            // The baseline centres ascent plus descent in the box: for height 20, ascent 12 and
            // descent 4 it lies 2 + 12 = 14 below the top.
            painter.drawText(QPointF(x, baseline), shown);
        }
        // Undoes this item's rotation, pen and font before the next one is drawn.
        painter.restore();
        // Moves on by the natural width even if the text was cut short, in step with the total
        // that size worked out.
        x += size.width() + m_spacing;
    }
    painter.restore();
}

} // namespace quillbox
