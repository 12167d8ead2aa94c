/*
 * Lays out the texts and the trailing control side by side and, where the options ask for it,
 * makes the whole row act as a button. m_options holds what is shown; the setters update it and
 * then pass the texts on to the text widget and to accessibility. Clicks, keys and trigger all end
 * in the triggered signal behind a check of hasAction, and a row without an action leaves mouse
 * and key events to its parent. The height follows the width: a resize asks for a new layout, and
 * sizeHint answers it.
 */
#include "Quillbox/settings/Mac_SettingsRow.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/settings/Mac_SettingsRowAccessible.h"
#include "Quillbox/settings/SettingsRowText.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>

namespace quillbox {

namespace {

constexpr int horizontalPadding = 20;
constexpr int verticalPadding = 10;
constexpr int minimumRowHeight = 44;
constexpr int spacing = 8;

} // namespace

// m_options is declared before m_text, so the options are already moved in when the tone is read
// from them.
Mac_SettingsRow::Mac_SettingsRow(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_text(new SettingsRowText(toneColor(m_options.tone)))
{
    // Before anything here makes Qt build the widget's interface.
    Mac_SettingsRowAccessible::install();
    // The layout's height for a width comes from the texts, which wrap.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(minimumRowHeight);
    m_text->setTexts(m_options.title, m_options.subtitle);
    setAccessibleName(m_options.title);
    // Reached with Tab but not focused by a click.
    if (m_options.hasAction)
        setFocusPolicy(Qt::TabFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    layout->setSpacing(spacing);
    // The stretch gives the texts the spare width, which pushes the trailing control to the right
    // end.
    layout->addWidget(m_text, 1);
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
    // An unchanged text stops here and causes no new wrapping.
    if (m_options.title == title)
        return;
    m_options.title = title;
    setAccessibleName(title);
    m_text->setTexts(m_options.title, m_options.subtitle);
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
    m_text->setTexts(m_options.title, m_options.subtitle);
}

bool Mac_SettingsRow::hasAction() const
{
    return m_options.hasAction;
}

void Mac_SettingsRow::trigger()
{
    if (m_options.hasAction)
        Q_EMIT triggered();
}

bool Mac_SettingsRow::isHovered() const
{
    return m_isHovered;
}

QSize Mac_SettingsRow::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    // Before the row has a width there is nothing to wrap to, so the plain hint stands. Afterwards
    // wrapped texts 60 high give 60 + 2 * 10 = 80, while texts 15 high give 35, which is raised to
    // 44.
    if (width() > 0)
        hint.setHeight(std::max(heightForWidth(width()), minimumRowHeight));
    return hint;
}

void Mac_SettingsRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Another width wraps the texts anew: the row's height follows at the next layout.
    if (event->oldSize().width() != width())
        updateGeometry();
}

void Mac_SettingsRow::paintEvent(QPaintEvent *)
{
    if (!m_options.hasAction || !m_isHovered)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Palette::hoverHighlight().resolve(Appearance::of(this)));
}

void Mac_SettingsRow::setHovered(bool hovered)
{
    // Only a row that acts shows the pointer over it.
    if (!m_options.hasAction || m_isHovered == hovered)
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
    // Accepting the press makes Qt send the release to this row; an ignored press would go on to
    // the parent.
    if (m_options.hasAction && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void Mac_SettingsRow::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the row does nothing, so a press can be taken back by dragging away.
    if (m_options.hasAction && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT triggered();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void Mac_SettingsRow::keyPressEvent(QKeyEvent *event)
{
    const bool press = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // With a modifier held, as in Ctrl+Return, the key is left to the parent.
    if (m_options.hasAction && press && event->modifiers() == Qt::NoModifier) {
        Q_EMIT triggered();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quillbox
