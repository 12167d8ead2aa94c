/*
 * Draws one chat message as a bubble, with the text formatted from Markdown or, while the message
 * is pending, typing dots in its place. New content comes in through setMessage: it rebuilds the
 * rich text when the text changed, switches between label and dots, then refreshes colours, size
 * and painting. The width hugs the text up to a maximum, and the role decides the short corner,
 * the fill and the strength of the text colour.
 */
#include "Quillbox/insight/ui/Mac_HowWeUseBubble.h"

#include "Quillbox/core/MarkdownAttributedString.h"
#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Materials.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"
#include "Quillbox/insight/ui/Mac_TypingDotsView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace quillbox {

namespace {

constexpr qreal radius = 16;
constexpr qreal tailRadius = 5;

// Rounded corners of 16 but the bottom one on the speaker's side, which is 5.
QPainterPath bubbleShape(const QRectF &rect, bool isUser)
{
    // Half the shorter side limits both radii, so that neighbouring arcs cannot cross: at a height
    // of 20 the cap is 10, making the big corners 10 and leaving the tail at 5.
    const qreal cap = std::min(rect.width(), rect.height()) / 2;
    const qreal big = std::min(radius, cap);
    const qreal small = std::min(tailRadius, cap);
    const qreal bottomLeft = isUser ? big : small;
    const qreal bottomRight = isUser ? small : big;
    QPainterPath path;
    // Runs clockwise from the top left; every arc begins where the preceding line ends and sweeps
    // -90 degrees.
    path.moveTo(rect.left() + big, rect.top());
    path.lineTo(rect.right() - big, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * big, rect.top(), 2 * big, 2 * big), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - bottomRight);
    path.arcTo(
        QRectF(rect.right() - 2 * bottomRight, rect.bottom() - 2 * bottomRight, 2 * bottomRight, 2 * bottomRight), 0,
        -90);
    path.lineTo(rect.left() + bottomLeft, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bottomLeft, 2 * bottomLeft, 2 * bottomLeft), 270, -90);
    path.lineTo(rect.left(), rect.top() + big);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * big, 2 * big), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

Mac_HowWeUseBubble::Mac_HowWeUseBubble(const Mac_HowWeUseMessage &message, QColor accentColor, QWidget *parent)
    : QWidget(parent)
    , m_accentColor(std::move(accentColor))
{
    setMaximumWidth(int(maximumWidth));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Minimum);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(true);
    m_text->setFont(Fonts::system(12.5));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setOpenExternalLinks(false);
    m_text->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    layout->addWidget(m_text);
    m_dots = new Mac_TypingDotsView(this);
    layout->addWidget(m_dots, 0, Qt::AlignLeading | Qt::AlignVCenter);
    // Comes last, since setMessage uses both children and the layout.
    setMessage(message);
}

QString Mac_HowWeUseBubble::richText(const QString &markdown)
{
    // The pre-wrap style keeps line breaks and repeated blanks that HTML would otherwise collapse.
    QString html = QStringLiteral("<div style=\"white-space: pre-wrap\">");
    for (const AttributedString::Run &run : markdownAttributedString(markdown).runs()) {
        // Escaped before any tag goes round it, so markup characters in the message show up as
        // typed while the added tags still work. A run that is both strong and code ends up with
        // the bold tag outermost.
        QString text = run.text.toHtmlEscaped();
        if (run.code)
            text = QStringLiteral("<code>") + text + QStringLiteral("</code>");
        if (run.strikethrough)
            text = QStringLiteral("<s>") + text + QStringLiteral("</s>");
        if (run.emphasis)
            text = QStringLiteral("<i>") + text + QStringLiteral("</i>");
        if (run.strong)
            text = QStringLiteral("<b>") + text + QStringLiteral("</b>");
        html += text;
    }
    return html + QStringLiteral("</div>");
}

QSize Mac_HowWeUseBubble::sizeHint() const
{
    // The dots need no measuring; the layout's own hint, with the label hidden, is enough.
    if (m_message.pending)
        return QWidget::sizeHint();
    // The width comes from laying out the same HTML in the same font with no document margin. A
    // text ideally 100.3 wide gives 101 + 12 + 12 + 2 = 127, cut to the maximum width if that is
    // less.
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(m_text->font());
    document.setHtml(m_text->text());
    const QMargins margins = layout()->contentsMargins();
    // A pixel of slack for the rounding of the label's own measure.
    const int natural = int(std::ceil(document.idealWidth())) + margins.left() + margins.right() + 2;
    const int width = std::min(int(maximumWidth), natural);
    return {width, heightForWidth(width)};
}

void Mac_HowWeUseBubble::setMessage(const Mac_HowWeUseMessage &message)
{
    // The empty check makes the first call fill the label even if the message's text equals the
    // default one; from then on the div written by richText keeps the label's text non-empty.
    const bool textChanged = message.text != m_message.text || m_text->text().isEmpty();
    m_message = message;
    if (textChanged)
        m_text->setText(richText(message.text));
    m_text->setVisible(!message.pending);
    m_dots->setVisible(message.pending);
    layout()->setContentsMargins(12, message.pending ? 10 : 8, 12, message.pending ? 10 : 8);
    applyColors();
    updateGeometry();
    update();
}

void Mac_HowWeUseBubble::applyColors()
{
    const QColor primary = Palette::textPrimary().resolve(Appearance::of(this));
    const QColor color = m_message.role == Mac_HowWeUseMessage::Role::Ai ? withOpacity(primary, 0.9) : primary;
    QPalette palette = m_text->palette();
    if (palette.color(QPalette::WindowText) == color)
        return;
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    m_text->setPalette(palette);
}

void Mac_HowWeUseBubble::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void Mac_HowWeUseBubble::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::of(this);
    const bool isUser = m_message.role == Mac_HowWeUseMessage::Role::User;
    const QRectF area(rect());
    const QPainterPath shape = bubbleShape(area, isUser);
    if (isUser) {
        painter.fillPath(shape, withOpacity(m_accentColor, 0.15));
        return;
    }
    painter.fillPath(shape, Materials::thin(scheme));
    painter.fillPath(shape, Palette::glassFill().resolve(scheme));
    painter.setPen(QPen(Palette::hairlineStroke().resolve(scheme), 1));
    painter.setBrush(Qt::NoBrush);
    // Inset by half the pen's width, so the line lies wholly inside the widget instead of losing
    // its outer half.
    painter.drawPath(bubbleShape(area.adjusted(0.5, 0.5, -0.5, -0.5), isUser));
}

} // namespace quillbox
