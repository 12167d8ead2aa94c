/*
 * Builds the suggestion card: a header with the kind's dot and title, an optional message, the
 * coloured difference between original and suggestion, and a row of buttons. Everything is laid
 * out once in the constructor from the span, and the card changes nothing in the text itself: its
 * buttons only emit signals for the owner to act on. The width is fixed and the height follows
 * from the wrapped text. Hover on the secondary buttons is tracked by the card through an event
 * filter, which restyles both buttons on every change so that no more than one is highlighted.
 */
#include "Quillbox/checker/ui/Mac_SuggestionPopoverView.h"

#include "Quillbox/checker/ui/Mac_SuggestionPillStyle.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/PlainButtonStyle.h"
#include "Quillbox/design/Shapes.h"
#include "Quillbox/design/StyledButton.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillbox {

namespace {

constexpr int padding = 12;

QWidget *divider(QWidget *parent, ColorScheme scheme)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain child widget does not paint its Window colour unless this is set, and the line would
    // stay invisible.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Palette::hairlineStroke().resolve(scheme));
    line->setPalette(palette);
    return line;
}

QLabel *wrappingLabel(QWidget *parent, qreal maxWidth, const QColor &color)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    label->setFont(Fonts::system(13));
    label->setMaximumWidth(qRound(maxWidth));
    // A vertical policy of Minimum makes the hinted height the least height, so the layout does
    // not squeeze the label below it.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The kind's dot before the title.
class KindDot : public QWidget
{
public:
    KindDot(QColor color, QWidget *parent)
        : QWidget(parent)
        , m_color(color)
    {
        setFixedSize(8, 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(rect());
    }

private:
    QColor m_color;
};

} // namespace

Mac_SuggestionPopoverView::Mac_SuggestionPopoverView(ResolvedGrammarSpan span, bool offersLibrary,
                                                     qreal maxContentWidth, QWidget *parent)
    : QWidget(parent)
    , m_span(std::move(span))
{
    // The span was moved into m_span in the initialiser list, so from here on only m_span may be
    // read.
    const ColorScheme scheme = Appearance::of(this);
    setFixedWidth(cardWidth);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(tr("Suggestion"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    // The right margin is 12 + 26 = 38. It keeps the heading clear of the 30 wide close button,
    // which lies over the header outside the layout, with 8 to spare.
    header->setContentsMargins(padding, 10, padding + 26, 10);
    header->addWidget(new KindDot(kindColor(m_span.type, scheme), this), 0, Qt::AlignVCenter);
    auto *heading = new QLabel(title(m_span.type).toUpper(), this);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(Fonts::tracked(Fonts::system(11, FontWeight::semibold), 0.6));
    QPalette headingPalette = heading->palette();
    headingPalette.setColor(QPalette::WindowText, Palette::textSecondary().resolve(scheme));
    heading->setPalette(headingPalette);
    header->addWidget(heading, 1, Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(divider(this, scheme));

    auto *body = new QVBoxLayout;
    body->setSpacing(10);
    body->setContentsMargins(padding, padding, padding, padding);
    // An empty message adds neither its label nor the divider below it, so the difference then
    // comes first in the body.
    if (!m_span.message.isEmpty()) {
        QLabel *message = wrappingLabel(this, maxContentWidth, Palette::textPrimary().resolve(scheme));
        // The checker's own words, shown as they are.
        message->setTextFormat(Qt::PlainText);
        message->setText(m_span.message);
        message->setAccessibleName(m_span.message);
        body->addWidget(message);
        body->addWidget(divider(this, scheme));
    }
    QLabel *difference = wrappingLabel(this, maxContentWidth, Palette::textPrimary().resolve(scheme));
    difference->setTextFormat(Qt::RichText);
    // The label reads this as rich text, so whatever reaches it must have been escaped, which
    // diffText does.
    difference->setText(diffText(Mac_TextDiff::diff(m_span.original, m_span.suggestion), scheme));
    // The accessible name is the suggestion alone, since the label's own text mixes removed and
    // added words.
    difference->setAccessibleName(m_span.suggestion);
    body->addWidget(difference);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->setContentsMargins(0, 2, 0, 0);
    // Made directly and not through pill, so the event filter does not watch it and hovering over
    // it leaves m_hoveredPill as it is.
    auto *apply = new StyledButton(Mac_SuggestionPillStyle(Mac_SuggestionPillStyle::Kind::apply, false),
                                   ButtonLabel()
                                       .symbol(QStringLiteral("checkmark"), 11, FontWeight::bold)
                                       .text(tr("Apply"), 12, FontWeight::semibold)
                                       .spacing(5),
                                   this);
    connect(apply, &QAbstractButton::clicked, this, &Mac_SuggestionPopoverView::applyRequested);
    buttons->addWidget(apply);
    // m_library is assigned only in this branch, which is why setHoveredPill tests each pointer
    // before using it.
    if (offersLibrary) {
        m_library = pill(QStringLiteral("books.vertical"), tr("To Library"), QStringLiteral("library"));
        connect(m_library, &QAbstractButton::clicked, this, &Mac_SuggestionPopoverView::ignoreRequested);
        buttons->addWidget(m_library);
    }
    m_dismiss = pill(QStringLiteral("xmark"), tr("Dismiss"), QStringLiteral("dismiss"));
    connect(m_dismiss, &QAbstractButton::clicked, this, &Mac_SuggestionPopoverView::skipRequested);
    buttons->addWidget(m_dismiss);
    buttons->addStretch(1);
    body->addLayout(buttons);
    column->addLayout(body);

    // Placed by hand in the top right corner, which works because the card's width is fixed. raise
    // keeps it above the header widgets, so it gets the clicks there.
    auto *close = new StyledButton(
        PlainButtonStyle(), ButtonLabel().symbol(QStringLiteral("xmark"), 11, FontWeight::semibold).secondary(), this);
    close->setAccessibleName(tr("Close"));
    close->setFixedSize(30, 38);
    close->move(cardWidth - 30, 0);
    close->raise();
    connect(close, &QAbstractButton::clicked, this, &Mac_SuggestionPopoverView::closeRequested);
}

QColor Mac_SuggestionPopoverView::kindColor(const QString &type, ColorScheme scheme)
{
    // The comparison is exact and case-sensitive; a type not named here, "Suggestion" among them,
    // gets the accent colour.
    if (type == QLatin1String("Spelling") || type == QLatin1String("Grammar"))
        return Palette::danger().resolve(scheme);
    if (type == QLatin1String("Punctuation"))
        return Palette::explainTint();
    return Palette::accent().resolve(scheme);
}

QString Mac_SuggestionPopoverView::title(const QString &type)
{
    // The key is also the source text for translation, so a type with no translation appears as it
    // came. Only "Suggestion" is reworded first.
    const QString key = type == QLatin1String("Suggestion") ? QStringLiteral("Did you mean?") : type;
    const QByteArray utf8 = key.toUtf8();
    return QCoreApplication::translate("Quillbox", utf8.constData());
}

QString Mac_SuggestionPopoverView::diffText(const QList<Mac_TextDiff::Segment> &segments, ColorScheme scheme)
{
    // HexArgb writes the alpha as well; the plain name would drop it and make a translucent colour
    // solid.
    const QString primary = Palette::textPrimary().resolve(scheme).name(QColor::HexArgb);
    const QString danger = Palette::danger().resolve(scheme).name(QColor::HexArgb);
    const QString accent = Palette::accent().resolve(scheme).name(QColor::HexArgb);
    QString html;
    // Escaping has to come before line breaks are replaced. The other way round, the inserted
    // break tags would be escaped too and show as text.
    for (const Mac_TextDiff::Segment &segment : segments) {
        // Every character of the field is text here, never markup.
        const QString text = segment.text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
        switch (segment.kind) {
        case Mac_TextDiff::Kind::unchanged:
            // Passing both values to one arg call fills them in a single pass, so a %1 or %2 typed
            // in the field stays as typed and is not taken for a placeholder.
            html += QStringLiteral("<span style=\"color:%1\">%2</span>").arg(primary, text);
            break;
        case Mac_TextDiff::Kind::removed:
            html
                += QStringLiteral("<span style=\"color:%1; text-decoration:line-through\">%2</span>").arg(danger, text);
            break;
        case Mac_TextDiff::Kind::added:
            html += QStringLiteral("<span style=\"color:%1; font-weight:600\">%2</span>").arg(accent, text);
            break;
        }
    }
    return html;
}

int Mac_SuggestionPopoverView::cardHeight() const
{
    // Wrapped labels get taller as the width shrinks, so the height is asked for at cardWidth. The
    // plain size hint serves only a layout whose height does not depend on its width.
    QLayout *column = layout();
    return column->hasHeightForWidth() ? column->totalHeightForWidth(cardWidth) : column->totalSizeHint().height();
}

QSize Mac_SuggestionPopoverView::sizeHint() const
{
    return {cardWidth, cardHeight()};
}

void Mac_SuggestionPopoverView::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = Appearance::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect());
    const QPainterPath shape = Shapes::roundedRect(card, cornerRadius);
    // The opaque order matters: the window background goes down first, the glass fill tints it,
    // and the hairline is drawn last so neither fill covers it.
    painter.fillPath(shape, Palette::windowBackground().resolve(scheme));
    painter.fillPath(shape, Palette::glassFill().resolve(scheme));
    Shapes::strokeInside(painter, card, cornerRadius, Palette::hairlineStroke().resolve(scheme));
}

bool Mac_SuggestionPopoverView::eventFilter(QObject *watched, QEvent *event)
{
    // The filter is installed only on the two pills, so a watched object other than m_library is
    // taken to be the dismiss button.
    const QString identifier = watched == m_library ? QStringLiteral("library") : QStringLiteral("dismiss");
    // Leave clears the highlight only if it still belongs to the button being left. If Enter for
    // "dismiss" arrives before Leave for "library", the highlight stays on "dismiss".
    if (event->type() == QEvent::Enter)
        setHoveredPill(identifier);
    else if (event->type() == QEvent::Leave && m_hoveredPill == identifier)
        setHoveredPill(std::nullopt);
    // The base implementation does not consume the event, so the button still handles its own
    // enter and leave.
    return QWidget::eventFilter(watched, event);
}

StyledButton *Mac_SuggestionPopoverView::pill(const QString &symbol, const QString &text, const QString &identifier)
{
    auto *button = new StyledButton(
        Mac_SuggestionPillStyle(Mac_SuggestionPillStyle::Kind::secondary, false),
        ButtonLabel().symbol(symbol, 11, FontWeight::medium).text(text, 12, FontWeight::medium).spacing(5), this);
    // The object name is the key that eventFilter and setHoveredPill compare, so it has to match
    // the literals used there.
    button->setObjectName(identifier);
    button->installEventFilter(this);
    return button;
}

void Mac_SuggestionPopoverView::setHoveredPill(std::optional<QString> identifier)
{
    m_hoveredPill = std::move(identifier);
    // With "library" hovered, that button gets true and the other false. An empty optional equals
    // no name, so both return to the clear style.
    for (StyledButton *button : {m_library, m_dismiss})
        if (button)
            button->setButtonStyle(Mac_SuggestionPillStyle(Mac_SuggestionPillStyle::Kind::secondary,
                                                           m_hoveredPill == button->objectName()));
}

} // namespace quillbox
