/*
 * Wraps a line edit or a plain-text editor in a rounded panel and gives both the same interface.
 * The options choose the input once, at construction; later methods test m_line to tell which one
 * exists. Each edit goes through enforceLimit before textChanged is sent on, so listeners receive
 * text already cut to the limit. The input's own background is transparent, because paintEvent
 * draws the panel behind it.
 */
#include "Quillbox/settings/SettingsTextField.h"

#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace quillbox {

namespace {
constexpr qreal cornerRadius = 8;
constexpr int lineHeight = 32;
constexpr int editorHeight = 56;
} // namespace

SettingsTextField::SettingsTextField(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    QWidget *input = nullptr;
    if (m_options.multiLine) {
        m_editor = new QPlainTextEdit(this);
        m_editor->setFrameShape(QFrame::NoFrame);
        m_editor->setPlaceholderText(m_options.placeholder);
        // The viewport is a widget of its own and would otherwise cover the panel.
        m_editor->viewport()->setAutoFillBackground(false);
        m_editor->document()->setDocumentMargin(0);
        // Tab moves on to the next control, as in a single-line field, and does not insert a tab
        // character.
        m_editor->setTabChangesFocus(true);
        layout->setContentsMargins(8, 4, 8, 4);
        // When the limit cuts the text, the nested change sends the signal first and this round
        // sends it again, both times with the cut text.
        connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
            enforceLimit();
            Q_EMIT textChanged(text());
        });
        input = m_editor;
    } else {
        m_line = new QLineEdit(this);
        m_line->setFrame(false);
        m_line->setPlaceholderText(m_options.placeholder);
        layout->setContentsMargins(10, 0, 10, 0);
        connect(m_line, &QLineEdit::textChanged, this, [this] {
            enforceLimit();
            Q_EMIT textChanged(text());
        });
        // Only the single-line field reports Return; in the editor it starts a new line.
        connect(m_line, &QLineEdit::returnPressed, this, &SettingsTextField::returnPressed);
        input = m_line;
    }
    input->setFont(Fonts::system(12.5));
    input->setAutoFillBackground(false);
    input->setAccessibleName(m_options.placeholder);
    // Focusing this wrapper puts the cursor in the input.
    setFocusProxy(input);
    layout->addWidget(input);
    setFixedHeight(m_options.multiLine ? editorHeight : lineHeight);
    applyColors();
}

QString SettingsTextField::text() const
{
    return m_line ? m_line->text() : m_editor->toPlainText();
}

void SettingsTextField::setText(const QString &text)
{
    // Setting the same text again would move the cursor for nothing.
    if (text == this->text())
        return;
    if (m_line)
        m_line->setText(text);
    else
        m_editor->setPlainText(text);
}

void SettingsTextField::enforceLimit()
{
    const QString current = text();
    // Zero or a negative maximum means no limit. Graphemes are counted, not QString's UTF-16
    // units, so the cut does not split a character made of several units.
    if (m_options.maximumLength <= 0 || graphemeCount(current) <= m_options.maximumLength)
        return;
    // Changing the text again from its own change signal: the next round finds it within the limit.
    const QString cut = leadingGraphemes(current, m_options.maximumLength);
    if (m_line) {
        // Read before setText, which moves the cursor to the end. If the cut leaves 10 units, a
        // cursor at 12 goes to 10 and one at 4 stays.
        const int cursor = std::min<int>(m_line->cursorPosition(), int(cut.size()));
        m_line->setText(cut);
        m_line->setCursorPosition(cursor);
    } else {
        m_editor->setPlainText(cut);
        // setPlainText puts the cursor at the start, where further typing would land before the
        // text.
        m_editor->moveCursor(QTextCursor::End);
    }
}

QSize SettingsTextField::sizeHint() const
{
    return {200, m_options.multiLine ? editorHeight : lineHeight};
}

void SettingsTextField::applyColors()
{
    const ColorScheme scheme = Appearance::of(this);
    QWidget *input = m_line ? static_cast<QWidget *>(m_line) : m_editor;
    QPalette palette = input->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Palette::textPrimary().resolve(scheme));
    palette.setColor(QPalette::PlaceholderText, withOpacity(Palette::textSecondary().resolve(scheme), 0.7));
    input->setPalette(palette);
}

void SettingsTextField::changeEvent(QEvent *event)
{
    // The colours go to the input's palette, not this widget's, so the handler does not set itself
    // off again.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

void SettingsTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::of(this);
    const QRectF bounds = QRectF(rect());
    painter.fillPath(Shapes::roundedRect(bounds, cornerRadius), Palette::windowBackground().resolve(scheme));
    Shapes::strokeInside(painter, bounds, cornerRadius, Palette::hairlineStroke().resolve(scheme));
}

} // namespace quillbox
