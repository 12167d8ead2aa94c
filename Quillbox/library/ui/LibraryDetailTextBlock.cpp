#include "Quillbox/library/ui/LibraryDetailTextBlock.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Mac_IconButtonStyle.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/library/Mac_LibraryViewModel.h"
#include "Quillbox/library/ui/LibraryTextPainter.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillbox {

namespace {

StyledButton *iconButton(const QString &symbol, const QString &name, QWidget *parent)
{
    auto *button = new StyledButton(Mac_IconButtonStyle({.size = 28, .cornerRadius = 6, .iconSize = 14}),
                                    ButtonLabel().symbol(symbol), parent);
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

} // namespace

LibraryDetailTextBlock::LibraryDetailTextBlock(Mac_LibraryViewModel &viewModel, Block block, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_block(std::move(block))
    , m_label(new QLabel(m_block.label.toUpper()))
    , m_text(new QLabel(m_block.text))
    , m_speak(iconButton(QStringLiteral("speaker.wave.2"), tr("Speak"), this))
    , m_copy(iconButton(QStringLiteral("doc.on.doc"), tr("Copy"), this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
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
    for (StyledButton *button : {m_speak, m_copy}) {
        QSizePolicy policy = button->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
    }
    connect(m_speak, &QAbstractButton::clicked, this, [this] {
        if (m_block.onSpeak)
            m_block.onSpeak();
    });
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        if (m_block.onCopy)
            m_block.onCopy();
    });
    connect(&m_viewModel, &Mac_LibraryViewModel::hoveredDetailTextBlockChanged, this,
            &LibraryDetailTextBlock::refreshHover);
    applyColors();
    refreshHover();
}

bool LibraryDetailTextBlock::areActionsShown() const
{
    return !m_speak->isHidden();
}

void LibraryDetailTextBlock::refreshHover()
{
    // Hidden buttons neither show nor take clicks; their room is kept.
    const bool hovered = m_viewModel.hoveredDetailTextBlock() == m_block.id;
    m_speak->setVisible(hovered);
    m_copy->setVisible(hovered);
}

void LibraryDetailTextBlock::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_viewModel.setHoveredDetailTextBlock(m_block.id);
}

void LibraryDetailTextBlock::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_viewModel.setHoveredDetailTextBlock(std::nullopt);
}

void LibraryDetailTextBlock::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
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
