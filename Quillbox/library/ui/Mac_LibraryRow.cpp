/*
 * Turns a library entry into a ready-to-draw value and paints it as a card of fixed height. make()
 * settles the texts and flags once; paint() then stacks the lines from the top with the same
 * constants and font measures that height() adds up, so the two must change together. The
 * rectangle from unsaveButtonRect() is also where paint() draws the bookmark, which keeps the
 * drawn and the reported place the same.
 */
#include "Quillbox/library/ui/Mac_LibraryRow.h"

#include "Quillbox/core/RelativeDateFormatter.h"
#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"
#include "Quillbox/design/SymbolIcon.h"
#include "Quillbox/library/ui/LibraryTextPainter.h"
#include "Quillbox/library/ui/Mac_LibraryChip.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quillbox {

namespace {

constexpr qreal horizontalPadding = 12;
constexpr qreal verticalPadding = 10;
constexpr qreal spacing = 6;
constexpr qreal chipHeight = 16;
constexpr qreal bookmarkPointSize = 12;

QFont headerFont()
{
    return LibraryTextPainter::font(10.5, FontWeight::semibold, 0.5);
}
QFont ageFont()
{
    return LibraryTextPainter::font(10.5, FontWeight::regular);
}
QFont sourceFont()
{
    return LibraryTextPainter::font(12.5, FontWeight::regular);
}
QFont targetFont(bool isSelected)
{
    return LibraryTextPainter::font(13, isSelected ? FontWeight::semibold : FontWeight::medium);
}

qreal lineHeight(const QFont &font)
{
    return std::ceil(QFontMetricsF(font).height());
}

// The bookmark's box counts even for an entry without one, which keeps all rows equally high.
qreal headerHeight()
{
    return std::max({lineHeight(headerFont()), lineHeight(ageFont()), SymbolIcon::boxSize(bookmarkPointSize)});
}

} // namespace

Mac_LibraryRow Mac_LibraryRow::make(const Mac_LibraryEntry &entry, const std::optional<QString> &selectedEntryId,
                                    bool isHovered)
{
    // The values follow the order of the struct's fields; isFocused comes last and stays false
    // until the caller sets it. Without a selected id the row is unselected. The age becomes text
    // here, so it is only as fresh as this value.
    return {entry, selectedEntryId && *selectedEntryId == entry.id, Mac_LibraryEntry::languageName(entry.targetCode),
            relativeDateText(entry.createdAt), isHovered};
}

qreal Mac_LibraryRow::height()
{
    // Measured on the first call and kept. The target line is measured in semibold whatever the
    // selection, as in paint(), so selecting a row moves nothing. Padding, gaps and chips make up
    // 10 + 6 + 6 + 6 + 16 + 10 = 54 of the sum.
    static const qreal height = verticalPadding + headerHeight() + spacing + lineHeight(sourceFont()) + spacing
        + lineHeight(targetFont(true)) + spacing + chipHeight + verticalPadding;
    return height;
}

QStringList Mac_LibraryRow::chipTitles() const
{
    // The language is the first item. Four tags make five items: the language and two tags are
    // shown, then "+2". Exactly three items get no "+N".
    const QStringList items = QStringList{targetLanguageName} + entry.userTags;
    QStringList titles = items.mid(0, 3);
    if (items.size() > 3)
        titles.append(QStringLiteral("+%1").arg(items.size() - 3));
    return titles;
}

QRectF Mac_LibraryRow::unsaveButtonRect(const QRectF &rect) const
{
    if (!entry.savedWordId)
        return {};
    const qreal side = SymbolIcon::boxSize(bookmarkPointSize);
    const qreal top = rect.top() + verticalPadding + (headerHeight() - side) / 2;
    return {rect.right() - horizontalPadding - side, top, side, side};
}

void Mac_LibraryRow::paint(QPainter &painter, const QRectF &rect, ColorScheme scheme) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (isSelected)
        painter.fillRect(rect, Palette::rowSelection().resolve(scheme));
    else if (isHovered)
        painter.fillRect(rect, Palette::rowHighlight().resolve(scheme));
    painter.fillRect(QRectF(rect.left(), rect.bottom() - 1, rect.width(), 1),
                     Palette::hairlineStroke().resolve(scheme));
    // The bottom edge comes in by 2 rather than 1 to keep the ring off the hairline.
    if (isFocused)
        Shapes::strokeInside(painter, rect.adjusted(1, 1, -1, -2), 4, Palette::accent().resolve(scheme), 2);

    const QColor secondary = Palette::textSecondary().resolve(scheme);
    const QColor primary = Palette::textPrimary().resolve(scheme);
    const qreal left = rect.left() + horizontalPadding;
    const qreal width = rect.width() - 2 * horizontalPadding;
    qreal y = rect.top() + verticalPadding;

    // Header: the pair, a flexible space, the age and the bookmark of a saved entry.
    const qreal header = headerHeight();
    qreal trailing = left + width;
    if (const QRectF bookmark = unsaveButtonRect(rect); !bookmark.isEmpty()) {
        SymbolIcon::paint(painter, QStringLiteral("bookmark.fill"), bookmark, Palette::amber(), FontWeight::semibold);
        trailing = bookmark.left() - 8;
    }
    // The age takes at most half the width and the pair gets the rest, less a gap of 8. On a very
    // narrow row that rest can fall below zero, hence the floor of 0.
    const qreal ageWidth = std::min(LibraryTextPainter::width(relativeCreatedAt, ageFont()), width / 2);
    LibraryTextPainter::draw(painter, QRectF(trailing - ageWidth, y, ageWidth, header), relativeCreatedAt, ageFont(),
                             secondary, Qt::AlignRight);
    const QString pair = entry.sourceCode.toUpper() + QStringLiteral(" -> ") + entry.targetCode.toUpper();
    LibraryTextPainter::draw(painter, QRectF(left, y, std::max(0.0, trailing - ageWidth - 8 - left), header), pair,
                             headerFont(), secondary);
    y += header + spacing;

    const qreal sourceHeight = lineHeight(sourceFont());
    LibraryTextPainter::draw(painter, QRectF(left, y, width, sourceHeight), entry.sourceWord, sourceFont(),
                             withOpacity(primary, 0.7));
    y += sourceHeight + spacing;
    const qreal targetHeight = lineHeight(targetFont(true));
    LibraryTextPainter::draw(painter, QRectF(left, y, width, targetHeight), entry.targetWord, targetFont(isSelected),
                             primary);
    y += targetHeight + spacing;

    // The chips, on one line: what does not fit is left out.
    painter.setClipRect(QRectF(left, y, width, chipHeight), Qt::IntersectClip);
    qreal x = left;
    for (const QString &title : chipTitles()) {
        const Mac_LibraryChip chip{std::nullopt, title, Mac_LibraryChipSize::small, Mac_LibraryChipVariant::glass,
                                   false,        false, FontWeight::medium,         std::nullopt};
        const QSizeF size = chip.sizeThatFits();
        // A chip that starts inside the line but runs past its end is painted and cut by the clip;
        // one that would start at or past the end stops the loop.
        if (x >= left + width)
            break;
        chip.paint(painter, QRectF(QPointF(x, y), size), scheme);
        x += size.width() + 6;
    }
    // Also lifts the clip, which would otherwise cut off whatever is painted next with this
    // painter.
    painter.restore();
}

} // namespace quillbox
