/*
 * Builds a loading placeholder out of child widgets and paints the cards behind them itself. The
 * constructor lays out the header, the bars and the optional second card, and applyColors then
 * tints spinner and label. Colours are worked out again on showing and on a palette change, while
 * paintEvent resolves the card colours at each paint.
 */
#include "Quillbox/design/BXTranslatingLoader.h"

#include "Quillbox/design/ActivitySpinner.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/BXSkeletonLine.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Materials.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/PlainButtonStyle.h"
#include "Quillbox/design/Shapes.h"
#include "Quillbox/design/StyledButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillbox {

namespace {

// The bars belong to parent, but the returned layout has no owner until the caller adds it to
// another layout.
QVBoxLayout *barStack(const QList<qreal> &fractions, QWidget *parent)
{
    auto *stack = new QVBoxLayout;
    stack->setSpacing(8);
    stack->setContentsMargins(0, 0, 0, 0);
    for (const qreal fraction : fractions)
        stack->addWidget(new BXSkeletonLine(fraction, parent));
    return stack;
}

// The material goes down first and the tint over it, both clipped to the rounded shape. The save
// and restore keep the clip from reaching the next card.
void paintCard(QPainter &painter, const QRectF &rect, const QColor &tint, ColorScheme scheme)
{
    const QPainterPath shape = Shapes::roundedRect(rect, 16);
    painter.save();
    painter.setClipPath(shape);
    painter.fillPath(shape, Materials::thin(scheme));
    painter.fillPath(shape, tint);
    Shapes::strokeInside(painter, rect, 16, Palette::hairlineStroke().resolve(scheme), 0.5);
    painter.restore();
}

} // namespace

BXTranslatingLoader::BXTranslatingLoader(const QString &label, std::optional<QColor> tint, bool showSecondaryCard,
                                         bool isInline, bool cancellable, QWidget *parent)
    : QWidget(parent)
    , m_tint(std::move(tint))
    , m_isInline(isInline)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);

    m_mainCard = new QWidget(this);
    auto *main = new QVBoxLayout(m_mainCard);
    main->setSpacing(12);
    // Inline, no card is painted round the content, so the main part needs no inset from an edge.
    const int mainPadding = isInline ? 0 : 16;
    main->setContentsMargins(mainPadding, mainPadding, mainPadding, mainPadding);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->setContentsMargins(0, 0, 0, 0);
    // tintColor reads m_tint, which the initializer list has already set.
    m_spinner = new ActivitySpinner(tintColor(), m_mainCard);
    m_label = new QLabel(label, m_mainCard);
    m_label->setFont(Fonts::system(13, FontWeight::medium));
    header->addWidget(m_spinner);
    header->addWidget(m_label);
    header->addStretch(1);
    // The button only emits cancelRequested; the loader neither hides itself nor stops any work.
    if (cancellable) {
        auto *cancel = new StyledButton(PlainButtonStyle(11), ButtonLabel().text(tr("Cancel")).secondary(), m_mainCard);
        connect(cancel, &QAbstractButton::clicked, this, &BXTranslatingLoader::cancelRequested);
        header->addWidget(cancel);
    }
    main->addLayout(header);
    main->addLayout(barStack({0.92, 0.78, 0.6}, m_mainCard));
    outer->addWidget(m_mainCard);

    if (showSecondaryCard) {
        // Without a second card the pointer stays null, and paintEvent tests for that.
        m_secondaryCard = new QWidget(this);
        auto *secondary = new QVBoxLayout(m_secondaryCard);
        secondary->setSpacing(10);
        secondary->setContentsMargins(12, 12, 12, 12);
        secondary->addWidget(new BXSkeletonLine(0.4, m_secondaryCard));
        secondary->addLayout(barStack({0.88, 0.7}, m_secondaryCard));
        outer->addWidget(m_secondaryCard);
    }
    // Must come after the header is built, since it uses both m_spinner and m_label.
    applyColors();
}

QColor BXTranslatingLoader::tintColor() const
{
    // A tint given by the caller is used in both schemes; only the accent fallback follows the
    // scheme.
    return m_tint.value_or(Palette::accent().resolve(Appearance::of(this)));
}

void BXTranslatingLoader::applyColors()
{
    const QColor tint = tintColor();
    m_spinner->setTint(tint);
    // The label's own palette is copied first, so that only its text colour changes.
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, tint);
    m_label->setPalette(palette);
}

void BXTranslatingLoader::paintEvent(QPaintEvent *)
{
    // Inline leaves out both card backgrounds, the second one's too; the child widgets still draw.
    if (m_isInline)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::of(this);
    // The cards are direct children, so their geometry is already in this widget's coordinates.
    // Children paint after their parent and so land on top of the cards.
    paintCard(painter, QRectF(m_mainCard->geometry()), Palette::cardFill().resolve(scheme), scheme);
    if (m_secondaryCard)
        paintCard(painter, QRectF(m_secondaryCard->geometry()), Palette::glassFill().resolve(scheme), scheme);
}

void BXTranslatingLoader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Forcing a scheme sends no palette event, so a change made while hidden is picked up here.
    applyColors();
}

void BXTranslatingLoader::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // applyColors changes the label's palette, not this widget's, so it doesn't set off this
    // branch again.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

} // namespace quillbox
