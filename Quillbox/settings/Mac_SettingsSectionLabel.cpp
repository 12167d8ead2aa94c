/*
 * Paints the caption itself and keeps room for it through the layout's left margin, so that an
 * accessory lands right after the text. The constructor, sizeHint and paintEvent share captionFont
 * and the upper-case title, which keeps the measured and the drawn text alike.
 */
#include "Quillbox/settings/Mac_SettingsSectionLabel.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

namespace quillbox {

namespace {
constexpr int horizontalPadding = 20;
constexpr int topPadding = 16;
constexpr int bottomPadding = 4;
constexpr int spacing = 6;
} // namespace

Mac_SettingsSectionLabel::Mac_SettingsSectionLabel(QString title, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
    , m_title(std::move(title))
    , m_trailing(trailing)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_title);
    auto *layout = new QHBoxLayout(this);
    // A caption 60 wide gives a left margin of 20 + 60 + 6 = 86, where the accessory starts. It is
    // measured once, which is enough as the title is set just here.
    const int textWidth = qCeil(QFontMetricsF(captionFont()).horizontalAdvance(m_title.toUpper()));
    layout->setContentsMargins(horizontalPadding + textWidth + spacing, topPadding, horizontalPadding, bottomPadding);
    layout->setSpacing(0);
    if (m_trailing)
        layout->addWidget(m_trailing);
    // Takes up the spare width, so the accessory stays beside the caption.
    layout->addStretch(1);
}

QString Mac_SettingsSectionLabel::title() const
{
    return m_title;
}

QFont Mac_SettingsSectionLabel::captionFont() const
{
    return Fonts::tracked(Fonts::system(11, FontWeight::semibold), 1);
}

QSize Mac_SettingsSectionLabel::sizeHint() const
{
    const QFontMetricsF metrics(captionFont());
    const int textHeight = qCeil(metrics.height());
    const int trailingHeight = m_trailing ? m_trailing->sizeHint().height() : 0;
    // The taller of caption and accessory counts: a text 14 high without an accessory gives 16 + 4
    // + 14 = 34.
    return {horizontalPadding * 2 + qCeil(metrics.horizontalAdvance(m_title.toUpper())),
            topPadding + bottomPadding + std::max(textHeight, trailingHeight)};
}

void Mac_SettingsSectionLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(captionFont());
    painter.setPen(Palette::textSecondary().resolve(Appearance::of(this)));
    // The same paddings as in sizeHint, so at the hinted size the text fits exactly.
    const QRect text = rect().adjusted(horizontalPadding, topPadding, -horizontalPadding, -bottomPadding);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, m_title.toUpper());
}

} // namespace quillbox
