#include "Quillbox/settings/Mac_SettingsRow.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

namespace quillbox {

namespace {

constexpr int horizontalPadding = 20;
constexpr int verticalPadding = 10;
constexpr int minimumRowHeight = 44;
constexpr int spacing = 8;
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

} // namespace

Mac_SettingsRow::Mac_SettingsRow(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_options.title);
    if (m_options.action)
        setFocusPolicy(Qt::TabFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    layout->setSpacing(spacing);
    layout->addStretch(1);
    if (m_options.trailing)
        layout->addWidget(m_options.trailing, 0, Qt::AlignVCenter);
}

const AdaptiveColor &Mac_SettingsRow::toneColor(Tone tone)
{
    switch (tone) {
    case Tone::link:
        return Palette::accent();
    case Tone::destructive:
        return Palette::danger();
    case Tone::normal:
        break;
    }
    return Palette::textPrimary();
}

QString Mac_SettingsRow::title() const
{
    return m_options.title;
}

void Mac_SettingsRow::setTitle(const QString &title)
{
    if (m_options.title == title)
        return;
    m_options.title = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

QString Mac_SettingsRow::subtitle() const
{
    return m_options.subtitle;
}

void Mac_SettingsRow::setSubtitle(const QString &subtitle)
{
    if (m_options.subtitle == subtitle)
        return;
    m_options.subtitle = subtitle;
    setAccessibleDescription(subtitle);
    updateGeometry();
    update();
}

bool Mac_SettingsRow::hasAction() const
{
    return static_cast<bool>(m_options.action);
}

bool Mac_SettingsRow::isHovered() const
{
    return m_isHovered;
}

QSizeF Mac_SettingsRow::textSize() const
{
    const QFontMetricsF title(titleFont());
    QSizeF size(title.horizontalAdvance(m_options.title), title.height());
    if (!m_options.subtitle.isEmpty()) {
        const QFontMetricsF subtitle(subtitleFont());
        size.setWidth(std::max(size.width(), subtitle.horizontalAdvance(m_options.subtitle)));
        size.setHeight(size.height() + lineSpacing + subtitle.height());
    }
    return size;
}

QSize Mac_SettingsRow::sizeHint() const
{
    const QSizeF text = textSize();
    const QSize trailing = m_options.trailing ? m_options.trailing->sizeHint() : QSize();
    const int height = std::max<int>(qCeil(std::max<qreal>(text.height(), trailing.height())) + 2 * verticalPadding,
                                     minimumRowHeight);
    return {qCeil(text.width()) + trailing.width() + spacing + 2 * horizontalPadding, height};
}

QSize Mac_SettingsRow::minimumSizeHint() const
{
    return {2 * horizontalPadding, sizeHint().height()};
}

void Mac_SettingsRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const ColorScheme scheme = Appearance::of(this);
    if (m_options.action && m_isHovered)
        painter.fillRect(rect(), Palette::hoverHighlight().resolve(scheme));

    const int trailingLeft = m_options.trailing && m_options.trailing->isVisible() ? m_options.trailing->x() - spacing
                                                                                   : width() - horizontalPadding;
    const qreal textWidth = std::max(0, trailingLeft - horizontalPadding);
    const QSizeF text = textSize();
    qreal y = (height() - text.height()) / 2;

    const QFontMetricsF titleMetrics(titleFont());
    painter.setFont(titleFont());
    painter.setPen(toneColor(m_options.tone).resolve(scheme));
    painter.drawText(QRectF(horizontalPadding, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_options.title, Qt::ElideRight, textWidth));
    if (m_options.subtitle.isEmpty())
        return;
    y += titleMetrics.height() + lineSpacing;
    const QFontMetricsF subtitleMetrics(subtitleFont());
    painter.setFont(subtitleFont());
    painter.setPen(Palette::textSecondary().resolve(scheme));
    painter.drawText(QRectF(horizontalPadding, y, textWidth, subtitleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     subtitleMetrics.elidedText(m_options.subtitle, Qt::ElideRight, textWidth));
}

void Mac_SettingsRow::setHovered(bool hovered)
{
    // Only a row that acts shows the pointer over it.
    if (!m_options.action || m_isHovered == hovered)
        return;
    m_isHovered = hovered;
    update();
}

void Mac_SettingsRow::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void Mac_SettingsRow::leaveEvent(QEvent *event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void Mac_SettingsRow::mousePressEvent(QMouseEvent *event)
{
    if (m_options.action && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void Mac_SettingsRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_options.action && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_options.action();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void Mac_SettingsRow::keyPressEvent(QKeyEvent *event)
{
    const bool press = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (m_options.action && press && event->modifiers() == Qt::NoModifier) {
        m_options.action();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quillbox
