/*
 * Draws a caption and reports the size it needs. The static paint() does the drawing and
 * paintEvent() only supplies the widget's values, so the same caption can be drawn without a
 * widget. Drawing and measuring share captionFont() and the padding, which keeps the two in step.
 */
#include "Quillbox/design/Mac_DropdownSectionHeader.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quillbox {

namespace {

const QMarginsF padding(10, 8, 10, 4);

QFont captionFont()
{
    QFont font = Fonts::tracked(Fonts::system(10, FontWeight::semibold), 0.6);
    font.setCapitalization(QFont::AllUppercase);
    return font;
}

} // namespace

Mac_DropdownSectionHeader::Mac_DropdownSectionHeader(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Mac_DropdownSectionHeader::paint(QPainter &painter, const QRectF &rect, const QString &title, ColorScheme scheme)
{
    painter.save();
    painter.setFont(captionFont());
    painter.setPen(Palette::textSecondary().resolve(scheme));
    painter.drawText(rect.marginsRemoved(padding), Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.restore();
}

QSize Mac_DropdownSectionHeader::sizeHint() const
{
    // Measures the upper-cased title, since that is what gets drawn, and rounds up: text 41.3 wide
    // plus 20 of padding makes 61.3, so the hint is 62.
    const QFontMetricsF metrics(captionFont());
    return {int(std::ceil(metrics.horizontalAdvance(m_title.toUpper()) + padding.left() + padding.right())),
            int(std::ceil(metrics.height() + padding.top() + padding.bottom()))};
}

void Mac_DropdownSectionHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_title, Appearance::of(this));
}

} // namespace quillbox
