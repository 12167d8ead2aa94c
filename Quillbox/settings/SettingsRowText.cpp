/*
 * Measures and paints a title with an optional subtitle below it. Layout and painting both go
 * through titleBounds, subtitleBounds and heightForWidth with the same fonts and wrapping, so the
 * height a layout reserves matches what is drawn. A change to a font, the spacing or the wrap
 * flags must reach both sides.
 */
#include "Quillbox/settings/SettingsRowText.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"

#include <QFontMetricsF>
#include <QPainter>

namespace quillbox {

namespace {

constexpr qreal lineSpacing = 2;

QFont titleFont()
{
    return Fonts::system(13, FontWeight::medium);
}

QFont subtitleFont()
{
    QFont font = Fonts::system(11.5);
    font.setItalic(true);
    return font;
}

QRectF wrapped(const QFont &font, const QString &text, qreal width)
{
    // The huge height leaves wrapping limited by width alone; the width is kept to at least 1 for
    // a widget that has no size yet.
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, std::max<qreal>(width, 1), 1e6), Qt::TextWordWrap, text);
}

} // namespace

// The colour is kept by reference, so it must outlive the widget; a temporary would dangle.
SettingsRowText::SettingsRowText(const AdaptiveColor &titleColor, QWidget *parent)
    : QWidget(parent)
    , m_titleColor(titleColor)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Clicks pass through to the widget beneath, so the text does not block a clickable row.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SettingsRowText::setTexts(const QString &title, const QString &subtitle)
{
    if (m_title == title && m_subtitle == subtitle)
        return;
    m_title = title;
    m_subtitle = subtitle;
    // New texts may need another height, so the layout has to ask again; update() alone would only
    // repaint.
    updateGeometry();
    update();
}

QRectF SettingsRowText::titleBounds(qreal width) const
{
    return wrapped(titleFont(), m_title, width);
}

QRectF SettingsRowText::subtitleBounds(qreal width) const
{
    return m_subtitle.isEmpty() ? QRectF() : wrapped(subtitleFont(), m_subtitle, width);
}

QSize SettingsRowText::sizeHint() const
{
    // Ideally each text on one line.
    qreal width = QFontMetricsF(titleFont()).horizontalAdvance(m_title);
    if (!m_subtitle.isEmpty())
        width = std::max(width, QFontMetricsF(subtitleFont()).horizontalAdvance(m_subtitle));
    return {qCeil(width), heightForWidth(qCeil(width))};
}

QSize SettingsRowText::minimumSizeHint() const
{
    // The zero width lets a row squeeze the text, which then wraps; the height is that of the
    // unsqueezed texts.
    return {0, heightForWidth(sizeHint().width())};
}

bool SettingsRowText::hasHeightForWidth() const
{
    return true;
}

int SettingsRowText::heightForWidth(int width) const
{
    // A title 16 high over a subtitle 14 high gives 16 + 2 + 14 = 32. Without a subtitle the
    // spacing goes too.
    qreal height = titleBounds(width).height();
    if (!m_subtitle.isEmpty())
        height += lineSpacing + subtitleBounds(width).height();
    return qCeil(height);
}

void SettingsRowText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const ColorScheme scheme = Appearance::of(this);
    const qreal textWidth = width();
    const QRectF title = titleBounds(textWidth);
    // Centres the texts as one group: 32 of text in a height of 50 starts at y = 9.
    qreal y = (height() - heightForWidth(width())) / 2.0;
    painter.setFont(titleFont());
    painter.setPen(m_titleColor.resolve(scheme));
    painter.drawText(QRectF(0, y, textWidth, title.height()), Qt::AlignLeft | Qt::TextWordWrap, m_title);
    if (m_subtitle.isEmpty())
        return;
    y += title.height() + lineSpacing;
    painter.setFont(subtitleFont());
    painter.setPen(Palette::textSecondary().resolve(scheme));
    painter.drawText(QRectF(0, y, textWidth, subtitleBounds(textWidth).height()), Qt::AlignLeft | Qt::TextWordWrap,
                     m_subtitle);
}

} // namespace quillbox
