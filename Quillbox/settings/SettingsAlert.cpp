/*
 * Builds a window-modal dialog from a stack of texts and a row of buttons, and closes it when a
 * button is clicked. Setting an empty message or empty details hides that part, and the layout
 * then resizes the dialog to what is left. Buttons sit both in the row's layout and in
 * m_buttonList, which lookup and removal go through, so the two must change together. Text colours
 * are resolved at construction and again on each palette or style change, while the background is
 * resolved at every paint.
 */
#include "Quillbox/settings/SettingsAlert.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/ButtonLabel.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Mac_GlassButtonStyle.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/StyledButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace quillbox {

namespace {
constexpr int alertWidth = 380;
} // namespace

SettingsAlert::SettingsAlert(QWidget *parent)
    : QDialog(parent)
    , m_title(new QLabel(this))
    , m_message(new QLabel(this))
    , m_details(new QTextBrowser(this))
    , m_layout(new QVBoxLayout(this))
    , m_buttons(new QHBoxLayout)
{
    setWindowModality(Qt::WindowModal);
    setFixedWidth(alertWidth);
    QVBoxLayout *layout = m_layout;
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(8);
    // The layout keeps the dialog at its size hint, so showing or hiding a part resizes the window
    // without further code.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_title->setFont(Fonts::system(14, FontWeight::semibold));
    m_title->setWordWrap(true);
    // Plain text, so that angle brackets in a title show as typed and are not read as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_message->setFont(Fonts::system(12));
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_details->setFont(Fonts::system(12));
    // A clicked link must not make the browser replace the details with another page.
    m_details->setOpenLinks(false);
    m_details->setReadOnly(true);
    m_details->setFrameShape(QFrame::NoFrame);
    // 380 less the side margins of 20 each leaves 340; longer details scroll within the 160.
    m_details->setFixedSize(alertWidth - 40, 160);
    m_details->hide();

    layout->addWidget(m_title);
    layout->addWidget(m_message);
    layout->addWidget(m_details);
    layout->addSpacing(8);
    m_buttons->setSpacing(8);
    // The stretch comes first and takes the spare width, pushing the buttons to the end of the
    // row.
    m_buttons->addStretch(1);
    layout->addLayout(m_buttons);
    applyColors();
}

QString SettingsAlert::title() const
{
    return m_title->text();
}

void SettingsAlert::setTitle(const QString &title)
{
    m_title->setText(title);
    setWindowTitle(title);
}

QString SettingsAlert::message() const
{
    return m_message->text();
}

void SettingsAlert::setMessage(const QString &message)
{
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

QString SettingsAlert::details() const
{
    // isHidden() reflects the explicit hide, not whether the dialog is on screen, so details can
    // be read back before the alert is shown.
    return m_details->isHidden() ? QString() : m_details->toPlainText();
}

void SettingsAlert::setDetails(const QString &details)
{
    m_details->setPlainText(details);
    m_details->setVisible(!details.isEmpty());
}

// The accessory must not be null. The layout starts with five items, so the first accessory goes
// in at 5 - 2 = 3, just after the details; a second goes in at 4, below the first.
void SettingsAlert::setAccessory(QWidget *accessory)
{
    accessory->setParent(this);
    // Above the spacing and the row of buttons.
    m_layout->insertWidget(m_layout->count() - 2, accessory);
}

QAbstractButton *SettingsAlert::addButton(const QString &text, Role role)
{
    const Mac_GlassButtonStyle style({.height = 28, .horizontalPadding = 14, .fontSize = 12, .cornerRadius = 8},
                                     role == Role::primary ? Mac_GlassButtonVariant::primary
                                                           : Mac_GlassButtonVariant::defaultVariant);
    ButtonLabel label;
    label.text(text, 12, FontWeight::medium);
    // A destructive button has the same style as a normal one and differs only in its label
    // colour.
    if (role == Role::destructive)
        label.color(Palette::danger().resolve(Appearance::of(this)));
    auto *button = new StyledButton(style, label, this);
    // The signal goes out before the dialog closes, so directly connected listeners still find it
    // open. Only the cancel role rejects.
    connect(button, &QAbstractButton::clicked, this, [this, role, button]() {
        Q_EMIT buttonClicked(button);
        if (role == Role::cancel)
            reject();
        else
            accept();
    });
    m_buttons->addWidget(button);
    m_buttonList.append(button);
    return button;
}

void SettingsAlert::removeButtons()
{
    // Deferred deletion lets a buttonClicked listener call this while the clicked button is still
    // handling its click.
    for (QAbstractButton *button : std::as_const(m_buttonList))
        button->deleteLater();
    // The buttons live on until the event loop deletes them, so they leave the row now to make
    // room for new ones.
    for (QAbstractButton *button : std::as_const(m_buttonList))
        m_buttons->removeWidget(button);
    m_buttonList.clear();
}

QAbstractButton *SettingsAlert::button(const QString &text) const
{
    for (QAbstractButton *button : m_buttonList) {
        // The cast holds because addButton alone fills the list, always with a StyledButton. If
        // two buttons share a text, the first one added is returned.
        if (static_cast<StyledButton *>(button)->label().spokenText() == text)
            return button;
    }
    return nullptr;
}

QStringList SettingsAlert::buttonTexts() const
{
    QStringList texts;
    for (QAbstractButton *button : m_buttonList)
        texts.append(static_cast<StyledButton *>(button)->label().spokenText());
    return texts;
}

void SettingsAlert::applyColors()
{
    const ColorScheme scheme = Appearance::of(this);
    // Labels draw with WindowText, the details pane with Text on Base, so all three are set.
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, Palette::textPrimary().resolve(scheme));
    colors.setColor(QPalette::Text, Palette::textPrimary().resolve(scheme));
    colors.setColor(QPalette::Base, Palette::windowBackground().resolve(scheme));
    m_title->setPalette(colors);
    m_details->setPalette(colors);
    QPalette secondary = colors;
    secondary.setColor(QPalette::WindowText, Palette::textSecondary().resolve(scheme));
    m_message->setPalette(secondary);
}

void SettingsAlert::changeEvent(QEvent *event)
{
    // applyColors sets palettes on the children only, so it does not trigger this event on the
    // dialog again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColors();
    QDialog::changeEvent(event);
}

void SettingsAlert::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ColorScheme scheme = Appearance::of(this);
    painter.fillRect(rect(), Palette::windowBackground().resolve(scheme));
}

} // namespace quillbox
