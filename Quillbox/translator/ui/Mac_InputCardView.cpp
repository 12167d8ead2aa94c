/*
 * Puts together the translator's input card: editor, action buttons, tone pill and a slot for two
 * help panels. The view model holds the text; typing, pasting and clearing write to it, and its
 * translatedTextChanged signal brings the editor and buttons in line. Equality checks on both
 * sides stop that round trip from looping. The panels work alike, with syncPanels creating or
 * removing widgets to match the view model's flags. Translating and the tone dropdown are only
 * announced by signals, for the owner to carry out.
 */
#include "Quillbox/translator/ui/Mac_InputCardView.h"

#include "Quillbox/core/AIGatewayService.h"
#include "Quillbox/core/Helper.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/ButtonLabel.h"
#include "Quillbox/design/CursorBlinkTimeout.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Mac_CursorViewModifier.h"
#include "Quillbox/design/Mac_GlassButtonStyle.h"
#include "Quillbox/design/Mac_GlassChipModifier.h"
#include "Quillbox/design/Mac_IconButtonStyle.h"
#include "Quillbox/design/ModifiedView.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/insight/ui/Mac_HowWeUsePanel.h"
#include "Quillbox/insight/ui/Mac_SpellingAndGrammar.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/shell/AppState.h"
#include "Quillbox/translator/model/Mac_MainViewModel.h"
#include "Quillbox/translator/ui/Mac_SectionActionsView.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QTextEdit>
#include <QVBoxLayout>

#include <utility>

namespace quillbox {

namespace {

constexpr Mac_GlassButtonStyle::Measurements textButton{
    .height = 28, .horizontalPadding = 12, .fontSize = 12, .cornerRadius = 14};
constexpr qreal editorMinimumHeight = 100;

// A panel comes in from clear, ease-out.
void fadeIn(QWidget *panel)
{
    auto *effect = new QGraphicsOpacityEffect(panel);
    effect->setOpacity(0);
    panel->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", panel);
    fade->setDuration(Mac_InputCardView::panelFadeMilliseconds);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    // No start value is set, so the animation begins at the effect's current opacity, the 0 given
    // above.
    fade->setEndValue(1.0);
    // Drawn straight again once in: the effect would render the panel through a pixmap for good.
    QObject::connect(fade, &QPropertyAnimation::finished, panel, [panel] { panel->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Spaces and line breaks alone count as blank, so "  \n" neither enables Translate nor keeps the
// panels open.
bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// The tone pill: its label on a glass chip 28 points high; the chevron turns while the dropdown is open.
class TonePillStyle : public ButtonStyle
{
public:
    explicit TonePillStyle(bool isOpen)
        : m_isOpen(isOpen)
    {
    }

    // The extra 20 is the left and right labelPadding of 10 each, so a label 60 wide gives a pill
    // of 80 by 28. Change the two together.
    QSizeF sizeThatFits(const QSizeF &labelSize) const override { return {labelSize.width() + 20, 28}; }
    LabelEnvironment labelEnvironment(const ButtonState &state, ColorScheme scheme) const override
    {
        return LabelEnvironment::make(scheme, Palette::textPrimary().resolve(scheme), 13, FontWeight::semibold,
                                      state.on);
    }
    QPainterPath hitShape(const QRectF &rect) const override { return m_chip.shape(rect); }
    ButtonAnimations animations() const override { return {0, 0, 150}; }
    bool isOn() const override { return m_isOpen; }
    std::unique_ptr<ButtonStyle> clone() const override { return std::make_unique<TonePillStyle>(*this); }

protected:
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &, ColorScheme scheme) const override
    {
        m_chip.paintBehind(painter, rect, scheme);
    }
    void paintOverlay(QPainter &painter, const QRectF &rect, const ButtonState &, ColorScheme scheme) const override
    {
        m_chip.paintOver(painter, rect, scheme);
    }
    QMarginsF labelPadding() const override { return {10, 0, 10, 0}; }

private:
    bool m_isOpen;
    // A radius of 14 is half the pill's height of 28, which makes its ends fully round.
    Mac_GlassChipModifier m_chip{14};
};

// Only the exact stored name "Official" gets the briefcase; other values, unknown ones included,
// fall back to the smiling face. The chevron is turned by the style's on state, which
// TonePillStyle takes from m_isOpen.
ButtonLabel toneLabel(const QString &style)
{
    const QString symbol
        = style == QLatin1String("Official") ? QStringLiteral("briefcase") : QStringLiteral("face.smiling");
    return ButtonLabel()
        .symbol(symbol, 13, FontWeight::semibold)
        .symbol(QStringLiteral("chevron.down"), 10, FontWeight::semibold)
        .secondary()
        .rotatedWhenOn(180)
        .spacing(5);
}

} // namespace

// Read from the defaults on each call and not cached here, so a tone stored elsewhere shows up at
// the next refresh.
QString Mac_InputCardView::translationStyle()
{
    return UserDefaults::standard().stringValue(QString::fromLatin1(translationStyleKey),
                                                QString::fromLatin1(defaultTranslationStyle));
}

// m_sourceText starts as the view model's current text, so the first change signal is compared
// with what the card already shows. The closing calls bring colours, buttons, height and panels in
// line with state that existed before the card did, since no signal will announce it.
Mac_InputCardView::Mac_InputCardView(Mac_MainViewModel &viewModel, AppState &appState, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_appState(appState)
    , m_actions(std::move(actions))
    , m_sourceText(viewModel.translatedText().source.text())
{
    // The input row: editor and clear button on a glass chip.
    auto *chip = new ModifiedView(Mac_GlassChipModifier(12), this);
    auto *inputRow = new QHBoxLayout(chip);
    inputRow->setContentsMargins(7, 13, 7, 13);
    inputRow->setSpacing(8);
    inputRow->setAlignment(Qt::AlignTop);
    m_editor = new QTextEdit(chip);
    m_editor->setAcceptRichText(false);
    m_editor->setFrameShape(QFrame::NoFrame);
    // The editor grows with its document in fitEditorHeight, so it needs no scroll bars of its
    // own.
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAutoFillBackground(false);
    m_editor->setFont(Fonts::system(14));
    m_editor->setPlaceholderText(tr("Type or paste text..."));
    m_editor->setTabChangesFocus(true);
    m_editor->setObjectName(QStringLiteral("translate.input"));
    m_editor->setAccessibleName(tr("Text to translate"));
    // Filled before textChanged is connected, so the initial text is not sent back to the view
    // model.
    m_editor->setPlainText(m_sourceText);
    CursorBlinkTimeout::install(m_editor);
    inputRow->addWidget(m_editor, 1);
    m_clearButton = new StyledButton(Mac_IconButtonStyle({.size = 28, .cornerRadius = 6, .iconSize = 14}),
                                     ButtonLabel().symbol(QStringLiteral("xmark"), 14, FontWeight::medium), chip);
    m_clearButton->setAccessibleName(tr("Clear"));
    inputRow->addWidget(m_clearButton, 0, Qt::AlignTop);

    // The action row.
    m_translateButton = new StyledButton(Mac_GlassButtonStyle(textButton, Mac_GlassButtonVariant::primary),
                                         ButtonLabel().text(tr("Translate"), 12, FontWeight::medium), this);
    m_translateButton->setObjectName(QStringLiteral("translate.button"));
    m_translateButton->setAccessibleName(tr("Translate"));
    m_translateButton->setAccessibleDescription(tr("Ctrl+Return"));
    m_pasteButton = new StyledButton(Mac_GlassButtonStyle(textButton, Mac_GlassButtonVariant::defaultVariant),
                                     ButtonLabel()
                                         .symbol(QStringLiteral("clipboard"), 14, FontWeight::medium)
                                         .text(tr("Paste"), 12, FontWeight::medium)
                                         .spacing(6),
                                     this);
    m_tonePill = new StyledButton(TonePillStyle(false), toneLabel(translationStyle()), this);
    // Takes openWindow from the member because the actions parameter has already been moved from.
    m_sectionActions = new Mac_SectionActionsView(viewModel, appState, m_actions.openWindow, this);
    for (QWidget *control : {static_cast<QWidget *>(m_clearButton), static_cast<QWidget *>(m_translateButton),
                             static_cast<QWidget *>(m_pasteButton), static_cast<QWidget *>(m_tonePill)})
        Mac_CursorViewModifier::apply(control);

    auto *actionRow = new QHBoxLayout;
    actionRow->setContentsMargins(0, 10, 0, 10);
    actionRow->setSpacing(6);
    actionRow->addWidget(m_translateButton);
    actionRow->addWidget(m_pasteButton);
    actionRow->addWidget(m_tonePill);
    actionRow->addStretch(1);
    actionRow->addWidget(m_sectionActions);

    m_divider = new QWidget(this);
    m_divider->setFixedHeight(1);
    m_divider->setAutoFillBackground(true);

    // While no panel is open this layout is empty and adds no height to the card.
    m_panelSlot = new QVBoxLayout;
    m_panelSlot->setContentsMargins(0, 0, 0, 0);
    m_panelSlot->setSpacing(0);

    auto *card = new QVBoxLayout(this);
    card->setContentsMargins(12, 0, 12, 0);
    card->setSpacing(0);
    card->addWidget(chip);
    card->addLayout(actionRow);
    card->addWidget(m_divider);
    card->addLayout(m_panelSlot);

    connect(m_editor, &QTextEdit::textChanged, this, &Mac_InputCardView::editorTextChanged);
    connect(m_editor->document(), &QTextDocument::documentLayoutChanged, this, &Mac_InputCardView::fitEditorHeight);
    connect(m_clearButton, &QAbstractButton::clicked, this, &Mac_InputCardView::clearInput);
    connect(m_pasteButton, &QAbstractButton::clicked, this, &Mac_InputCardView::pasteFromClipboard);
    connect(m_tonePill, &QAbstractButton::clicked, this, &Mac_InputCardView::toggleTonePopover);
    connect(m_translateButton, &QAbstractButton::clicked, this, &Mac_InputCardView::translate);
    // Return and the keypad's Enter are different keys in Qt, so each needs its own shortcut.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(keys, this);
        // Works wherever the focus is in the window, not just in the editor.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &Mac_InputCardView::translate);
    }
    connect(&m_viewModel, &Mac_MainViewModel::translatedTextChanged, this, [this] {
        const QString text = m_viewModel.translatedText().source.text();
        // When the user types, the editor already holds this text. Setting it again would throw
        // the cursor to the start and drop the undo history.
        if (m_editor->toPlainText() != text)
            m_editor->setPlainText(text);
        // The signal covers the whole pair, so a change to the target alone must not count as new
        // source text. The stored copy is updated before the call, which itself changes the view
        // model.
        if (text != m_sourceText) {
            m_sourceText = text;
            sourceTextChanged(text);
        }
        refresh();
    });
    for (auto signal : {&Mac_MainViewModel::showImprovePanelChanged, &Mac_MainViewModel::showHowWeUsePanelChanged})
        connect(&m_viewModel, signal, this, &Mac_InputCardView::syncPanels);
    applyColors();
    refresh();
    fitEditorHeight();
    syncPanels();
}

Mac_InputCardView::~Mac_InputCardView() = default;

void Mac_InputCardView::refresh()
{
    const QString text = m_viewModel.translatedText().source.text();
    m_clearButton->setVisible(!text.isEmpty());
    // Lays the input row out at once, so the editor takes up or gives back the clear button's
    // space without waiting for the event loop.
    m_clearButton->parentWidget()->layout()->activate();
    // translate reads this enabled state, so it also decides whether the shortcuts work.
    m_translateButton->setEnabled(!isBlank(text));
    m_tonePill->setLabel(toneLabel(translationStyle()));
    // The stored tone name doubles as the translation key; a name without a translation is shown
    // as it is.
    m_tonePill->setToolTip(tr(qUtf8Printable(translationStyle())));
    m_tonePill->setAccessibleName(tr(qUtf8Printable(translationStyle())));
}

void Mac_InputCardView::applyColors()
{
    const ColorScheme scheme = Appearance::of(this);
    QPalette editorPalette = m_editor->palette();
    editorPalette.setColor(QPalette::PlaceholderText, Palette::textSecondary().resolve(scheme));
    editorPalette.setColor(QPalette::Text, Palette::textPrimary().resolve(scheme));
    m_editor->setPalette(editorPalette);
    // The divider has no painting of its own: it fills its background, so its colour is the
    // palette's Window role.
    QPalette dividerPalette = m_divider->palette();
    dividerPalette.setColor(QPalette::Window, Palette::hairlineStroke().resolve(scheme));
    m_divider->setPalette(dividerPalette);
}

void Mac_InputCardView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A change of palette may mean another colour scheme, and the colours set by hand on the
    // children would otherwise keep the old one.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void Mac_InputCardView::fitEditorHeight()
{
    const qreal documentHeight = m_editor->document()->size().height();
    // Leaves 4 of slack below the text and never goes under the minimum: a document 60 high gives
    // 64 and so 100, one 140.5 high gives 144.5, rounded up to 145.
    const int height = qCeil(std::max(editorMinimumHeight, documentHeight + 4));
    if (m_editor->height() != height)
        m_editor->setFixedHeight(height);
}

void Mac_InputCardView::editorTextChanged()
{
    const QString text = m_editor->toPlainText();
    fitEditorHeight();
    // Also reached when the view model's own text has just been put into the editor; the texts are
    // then equal, and returning here ends the round trip.
    if (text == m_viewModel.translatedText().source.text())
        return;
    // Works on a copy of the pair so that the current target is written back unchanged along with
    // the new source.
    TranslatedText pair = m_viewModel.translatedText();
    pair.source.setText(text);
    m_viewModel.setTranslatedText(pair);
}

void Mac_InputCardView::sourceTextChanged(const QString &text)
{
    if (isBlank(text)) {
        m_viewModel.setShowImprovePanel(false);
        m_viewModel.setShowHowWeUsePanel(false);
    }
}

// Safe to call repeatedly: a non-null pointer means the panel exists, so a panel is built or
// removed only when flag and pointer disagree. std::exchange clears the member before the removal,
// so it no longer points to a widget that is about to be deleted.
void Mac_InputCardView::syncPanels()
{
    // The closing panel goes first, so the two are never shown together.
    if (!m_viewModel.showImprovePanel() && m_improvePanel)
        removePanel(std::exchange(m_improvePanel, nullptr));
    if (!m_viewModel.showHowWeUsePanel() && m_howWeUsePanel)
        removePanel(std::exchange(m_howWeUsePanel, nullptr));
    if (m_viewModel.showImprovePanel() && !m_improvePanel) {
        m_improvePanel = new Mac_SpellingAndGrammar(m_viewModel, AIGatewayService::shared(), this);
        connect(m_improvePanel, &Mac_SpellingAndGrammar::disappeared, this,
                [this] { m_appState.setScrollToTop(true); });
        m_panelSlot->addWidget(m_improvePanel);
        fadeIn(m_improvePanel);
    }
    if (m_viewModel.showHowWeUsePanel() && !m_howWeUsePanel) {
        m_howWeUsePanel = new Mac_HowWeUsePanel(m_viewModel, AIGatewayService::shared(), Palette::explainTint(), this);
        m_panelSlot->addWidget(m_howWeUsePanel);
        fadeIn(m_howWeUsePanel);
    }
}

void Mac_InputCardView::removePanel(QWidget *panel)
{
    // Later, not now: the panel may be closing itself from one of its own buttons.
    m_panelSlot->removeWidget(panel);
    // Deletion waits for the event loop, so the panel is hidden now to vanish at once.
    panel->hide();
    panel->deleteLater();
}

void Mac_InputCardView::translate()
{
    // The shortcut follows the button: nothing to translate while the text is blank.
    if (!m_translateButton->isEnabled())
        return;
    Q_EMIT translateRequested();
}

// Only the view model is emptied here. Its change signal then empties the editor, hides the clear
// button, disables Translate and closes the panels through sourceTextChanged.
void Mac_InputCardView::clearInput()
{
    Q_EMIT clearAdditionalHelpRequested();
    TranslatedText pair = m_viewModel.translatedText();
    pair.source.setText(QString());
    pair.target.setText(QString());
    m_viewModel.setTranslatedText(pair);
}

void Mac_InputCardView::pasteFromClipboard()
{
    const std::optional<QString> text = Helper::shared().pasteboardString();
    // Without text on the clipboard the current input stays as it is. Otherwise the whole source
    // is replaced, not just the selection, and the target is left alone until the next
    // translation.
    if (!text)
        return;
    TranslatedText pair = m_viewModel.translatedText();
    pair.source.setText(*text);
    m_viewModel.setTranslatedText(pair);
}

void Mac_InputCardView::toggleTonePopover()
{
    setShowTonePopover(!m_showTonePopover);
}

// Does not compare with the old value, so a repeated call emits the signal again. The flag, the
// pill's style and its label are all updated before the signal, so a receiver finds the card in
// its new state.
void Mac_InputCardView::setShowTonePopover(bool show)
{
    m_showTonePopover = show;
    m_tonePill->setButtonStyle(TonePillStyle(show));
    // The chosen tone shows as soon as the dropdown closes.
    refresh();
    Q_EMIT tonePopoverChanged(show);
}

// Given in the window's coordinates, not the card's, so it is valid only until the card moves or
// the pill changes size. Ask again when placing something against the pill.
QRectF Mac_InputCardView::tonePillFrame() const
{
    return QRectF(m_tonePill->mapTo(window(), QPoint(0, 0)), QSizeF(m_tonePill->size()));
}

} // namespace quillbox
