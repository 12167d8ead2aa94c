/*
 * Shows one labelled text with two buttons whose look depends on a hover id kept in the view
 * model. The pointer entering or leaving the block writes that id, the view model's change signal
 * leads back to refreshHover(), and keyboard focus on a button reaches the same method through the
 * event filter. Since the id is shared, hovering another block takes the actions away here.
 * Colours go a separate way: they are resolved at construction and again at each palette change.
 */
#include "Quillbox/library/ui/LibraryDetailTextBlock.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Mac_IconButtonStyle.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/library/model/Mac_LibraryViewModel.h"
#include "Quillbox/library/ui/LibraryTextPainter.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillbox {

namespace {

const QString speakSymbol = QStringLiteral("speaker.wave.2");
const QString copySymbol = QStringLiteral("doc.on.doc");

// Made without a symbol, as it is while not shown; parented by the layout after the text, so Tab
// comes to it after the text.
StyledButton *iconButton(const QString &name, const QString &objectName)
{
    auto *button
        = new StyledButton(Mac_IconButtonStyle({.size = 28, .cornerRadius = 6, .iconSize = 14}), ButtonLabel());
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setObjectName(objectName);
    return button;
}

} // namespace

// The labels read m_block, not the block parameter, which has been moved from by then; this relies
// on m_block being declared before them. Labels and buttons start without a parent and get this
// widget as theirs through the layouts.
LibraryDetailTextBlock::LibraryDetailTextBlock(Mac_LibraryViewModel &viewModel, Block block, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_block(std::move(block))
    , m_label(new QLabel(m_block.label.toUpper()))
    , m_text(new QLabel(m_block.text))
    , m_speak(iconButton(tr("Speak"), QStringLiteral("library.detail.speak")))
    , m_copy(iconButton(tr("Copy"), QStringLiteral("library.detail.copy")))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    // Left to itself, QLabel guesses the format, and a text such as "<b>x</b>" would lose its
    // tags.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(LibraryTextPainter::font(10.5, FontWeight::semibold, 0.5));
    texts->addWidget(m_label);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFont(m_block.isPrimary ? Fonts::system(18, FontWeight::semibold) : Fonts::system(15));
    m_text->setAccessibleName(m_block.text);
    texts->addWidget(m_text);
    layout->addLayout(texts, 1);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(2);
    actions->addWidget(m_speak, 0, Qt::AlignTop);
    actions->addWidget(m_copy, 0, Qt::AlignTop);
    layout->addLayout(actions);
    layout->setAlignment(actions, Qt::AlignTop);
    // Focus events go to the button, not to this widget, so the block has to watch both buttons.
    for (StyledButton *button : {m_speak, m_copy})
        button->installEventFilter(this);
    connect(m_speak, &QAbstractButton::clicked, this, &LibraryDetailTextBlock::speakRequested);
    connect(m_copy, &QAbstractButton::clicked, this, &LibraryDetailTextBlock::copyRequested);
    connect(&m_viewModel, &Mac_LibraryViewModel::hoveredDetailTextBlockChanged, this,
            &LibraryDetailTextBlock::refreshHover);
    applyColors();
    refreshHover();
}

bool LibraryDetailTextBlock::areActionsShown() const
{
    return m_actionsShown;
}

// With "source-7" hovered, the block of that id shows its actions and "target-7" does not, unless
// one of its own buttons has the focus.
void LibraryDetailTextBlock::refreshHover()
{
    // Buttons not shown draw nothing and let the pointer's clicks through; Tab still finds them.
    m_actionsShown = m_viewModel.hoveredDetailTextBlock() == m_block.id || m_speak->hasFocus() || m_copy->hasFocus();
    for (const auto &[button, symbol] : {std::pair(m_speak, speakSymbol), std::pair(m_copy, copySymbol)}) {
        // The button is emptied, not hidden: a hidden widget would drop out of the Tab order and
        // give its room in the layout to the text.
        button->setLabel(m_actionsShown ? ButtonLabel().symbol(symbol) : ButtonLabel());
        button->setAttribute(Qt::WA_TransparentForMouseEvents, !m_actionsShown);
    }
}

bool LibraryDetailTextBlock::eventFilter(QObject *watched, QEvent *event)
{
    // Qt moves the focus before it sends these events, so hasFocus() already tells the new state:
    // going from Speak to Copy keeps both shown.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        refreshHover();
    return QWidget::eventFilter(watched, event);
}

void LibraryDetailTextBlock::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_viewModel.setHoveredDetailTextBlock(m_block.id);
}

void LibraryDetailTextBlock::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // Moving onto a button inside the block is no leave. Between two blocks the leave comes before
    // the enter, so the new block's id stands.
    m_viewModel.setHoveredDetailTextBlock(std::nullopt);
}

void LibraryDetailTextBlock::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // applyColors() sets the palettes of the two labels and not of this widget, so it does not
    // bring this event about again.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void LibraryDetailTextBlock::applyColors()
{
    const ColorScheme scheme = Appearance::of(this);
    QPalette label = m_label->palette();
    label.setColor(QPalette::WindowText, Palette::textSecondary().resolve(scheme));
    m_label->setPalette(label);
    QPalette text = m_text->palette();
    text.setColor(QPalette::WindowText,
                  withOpacity(Palette::textPrimary().resolve(scheme), m_block.isPrimary ? 1.0 : 0.85));
    m_text->setPalette(text);
}

} // namespace quillbox
