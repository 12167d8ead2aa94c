/*
 * Draws the patch badge followed by an upper-case title in one colour. sizeHint and paintEvent add
 * up the same badge width, offset and spacing, so a change to one must be made in the other or the
 * title is cut off.
 */
#include "Quillbox/design/QuillboxAnalysisHeader.h"

#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/QuillboxPatchBadge.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quillbox {

QuillboxAnalysisHeader::QuillboxAnalysisHeader(QColor foregroundColor, Measures measures, QWidget *parent)
    : QWidget(parent)
    , m_foregroundColor(std::move(foregroundColor))
    , m_measures(measures)
{
    // The layout holds the header at its sizeHint, which just fits the text.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont QuillboxAnalysisHeader::titleFont() const
{
    // Letter spacing grows with the type: a size of 12 gets 0.96.
    return Fonts::tracked(Fonts::system(m_measures.labelFontSize, FontWeight::semibold),
                          0.08 * m_measures.labelFontSize);
}

QString QuillboxAnalysisHeader::title() const
{
    // Upper-casing happens after translation, so the catalog keeps the normal spelling.
    return tr("Analysis").toUpper();
}

QSize QuillboxAnalysisHeader::sizeHint() const
{
    const QSizeF badge = QuillboxPatchBadge::badgeSize(m_measures.badgeHeight);
    const QFontMetricsF metrics(titleFont());
    // The badge moves right by the offset and reserves the same room behind it.
    const qreal width
        = badge.width() + m_measures.badgeLeadingOffset + m_measures.spacing + metrics.horizontalAdvance(title());
    return {int(std::ceil(width)), int(std::ceil(std::max(badge.height(), metrics.height())))};
}

void QuillboxAnalysisHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QSizeF badge = QuillboxPatchBadge::badgeSize(m_measures.badgeHeight);
    // The badge is centred in the height, as the title may be the taller of the two.
    const QRectF badgeRect(m_measures.badgeLeadingOffset, (height() - badge.height()) / 2, badge.width(),
                           badge.height());
    QuillboxPatchBadge::paint(painter, badgeRect, m_measures.badgeHeight, m_foregroundColor);
    // A badge 37 wide with offset 4 and spacing 6 puts the title at 47.
    const qreal titleLeft = badge.width() + m_measures.badgeLeadingOffset + m_measures.spacing;
    painter.setFont(titleFont());
    painter.setPen(m_foregroundColor);
    painter.drawText(QRectF(titleLeft, 0, width() - titleLeft, height()), Qt::AlignLeft | Qt::AlignVCenter, title());
}

} // namespace quillbox
