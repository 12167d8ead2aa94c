/*
 * Measures and paints the letter badge. Everything derives from one nominal height: type size,
 * minimum width and corner radius. The static functions let other widgets, such as the analysis
 * header, draw the badge without creating one, and the widget itself uses the same functions, so
 * both look alike.
 */
#include "Quillbox/design/QuillboxPatchBadge.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/QuillboxPatchShape.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quillbox {

namespace {

QString letters()
{
    return QCoreApplication::translate("QuillboxPatchBadge", "QB");
}

QFont letterFont(qreal height)
{
    return Fonts::tracked(Fonts::system(QuillboxPatchBadge::fontSize(height), FontWeight::heavy), 0.5);
}

} // namespace

QuillboxPatchBadge::QuillboxPatchBadge(qreal height, QColor foregroundColor, QWidget *parent)
    : QWidget(parent)
    , m_height(height)
    , m_foregroundColor(std::move(foregroundColor))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

qreal QuillboxPatchBadge::fontSize(qreal height)
{
    // A height of 25 gives 12; a height of 20 would give 9.6 and is raised to 10.
    return std::max(0.48 * height, 10.0);
}

QSizeF QuillboxPatchBadge::badgeSize(qreal height)
{
    const QFontMetricsF metrics(letterFont(height));
    // Measured with the font that paint() uses. A height of 20 gives at least 37 x 20.
    return {std::max(1.85 * height, metrics.horizontalAdvance(letters())), std::max(height, metrics.height())};
}

void QuillboxPatchBadge::paint(QPainter &painter, const QRectF &rect, qreal height, const QColor &foregroundColor)
{
    const QSizeF size = badgeSize(height);
    // The frame takes the badge's own size, not that of rect, so it extends past a rect that is
    // too small.
    const QRectF frame(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2, size.width(),
                       size.height());
    // The painter may belong to another widget, so its font, pen and hints are put back
    // afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(QuillboxPatchShape(0.25 * height).path(frame), withOpacity(foregroundColor, 0.1));
    painter.setFont(letterFont(height));
    painter.setPen(withOpacity(foregroundColor, 0.92));
    painter.drawText(frame, Qt::AlignCenter, letters());
    painter.restore();
}

QSize QuillboxPatchBadge::sizeHint() const
{
    const QSizeF size = badgeSize(m_height);
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void QuillboxPatchBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_height, m_foregroundColor);
}

} // namespace quillbox
