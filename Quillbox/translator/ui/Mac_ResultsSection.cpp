/*
 * Shows one of five pages below the input: nothing, the loader, the translation, an error or a
 * hint. State lives in the view model; its change signals all lead to refresh(), which reads it
 * afresh, picks the page and fills in the texts and the bookmark. On entering the loader,
 * refresh() also holds back the window's painting for about one display frame, through an event
 * filter and a timer that share m_loaderPaint and m_heldPaint. The buttons act on the view model,
 * the speech synthesizer or the clipboard helper, and applyAlternative() swaps the translation
 * between two fades.
 */
#include "Quillbox/translator/ui/Mac_ResultsSection.h"

#include "Quillbox/core/Helper.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/BXTranslatingLoader.h"
#include "Quillbox/design/ButtonLabel.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Mac_CursorViewModifier.h"
#include "Quillbox/design/Mac_IconButtonStyle.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/platform/concurrency/Scheduler.h"
#include "Quillbox/platform/speech/SpeechSynthesizer.h"
#include "Quillbox/translator/model/Mac_MainViewModel.h"
#include "Quillbox/translator/ui/TranslationLabel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>
#include <QtMath>

#include <chrono>
#include <utility>

namespace quillbox {

namespace {

constexpr Mac_IconButtonStyle::Measurements iconButton{.size = 28, .cornerRadius = 6, .iconSize = 14};

QLabel *plainLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Texts from the gateway or the network are never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A wrapping text at most maximumWidth wide, centred in the row, as tall as its lines need.
QLayout *centred(QLabel *label, int maximumWidth)
{
    label->setMaximumWidth(maximumWidth);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // The large stretch gives the label nearly all the width until its maximum stops it; the rest
    // is split between the two sides. A label capped at 280 in a row of 440 gets 80 on either
    // side.
    row->addWidget(label, 1000);
    row->addStretch(1);
    return row;
}

void setForeground(QWidget *widget, const QColor &color)
{
    // Starts from the widget's own palette, so that its other colour roles stay as they are.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

} // namespace

Mac_ResultsSection::Mac_ResultsSection(Mac_MainViewModel &viewModel, SpeechSynthesizer &speechSynthesizer,
                                       std::function<bool()> hasCurrentUser, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_speechSynthesizer(speechSynthesizer)
    , m_hasCurrentUser(std::move(hasCurrentUser))
{
    m_none = new QWidget(this);
    m_none->setFixedHeight(0);
    m_loaderPage = new QWidget(this);
    auto *loaderLayout = new QVBoxLayout(m_loaderPage);
    loaderLayout->setContentsMargins(resultHorizontalInset, 12, resultHorizontalInset, 12);
    m_loader = new BXTranslatingLoader(tr("Translating..."), std::nullopt, true, true, false, m_loaderPage);
    loaderLayout->addWidget(m_loader);
    m_resultCard = makeResultCard();
    m_errorState = makeErrorState();
    m_emptyState = makeEmptyState();

    // Only the shown state takes room, so the popup's height follows it.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // All pages start hidden; the refresh() at the end of the constructor shows the first one.
    for (QWidget *page : {m_none, m_loaderPage, m_resultCard, m_errorState, m_emptyState}) {
        layout->addWidget(page);
        page->hide();
    }

    // One slot serves all six signals. As it re-reads the whole state, the order in which they
    // arrive does not matter, and a repeated call only sets the same values again.
    for (auto signal : {&Mac_MainViewModel::translatedTextChanged, &Mac_MainViewModel::isTranslateInProgressChanged,
                        &Mac_MainViewModel::translateErrorChanged, &Mac_MainViewModel::showImprovePanelChanged,
                        &Mac_MainViewModel::showHowWeUsePanelChanged, &Mac_MainViewModel::isWordExistsChanged})
        connect(&m_viewModel, signal, this, &Mac_ResultsSection::refresh);
    // Needs the labels made above, so it cannot move ahead of the page makers.
    applyColors();
    refresh();
}

Mac_ResultsSection::~Mac_ResultsSection()
{
    // A paint held for the loader is handed back, or the popup would not paint again.
    releaseLoaderPaint();
}

QWidget *Mac_ResultsSection::makeResultCard()
{
    auto *card = new QWidget(this);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(resultHorizontalInset, 12, resultHorizontalInset, 12);
    column->setSpacing(12);

    auto *topRow = new QHBoxLayout;
    topRow->setSpacing(8);
    m_translation = new TranslationLabel(card);
    m_translation->setFont(Fonts::system(15, FontWeight::medium));
    m_translation->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_translation->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_translationOpacity = new QGraphicsOpacityEffect(m_translation);
    // Qt starts an opacity effect at 0.7, so it stays switched off outside a fade, or the text
    // would look dimmed. The label owns the effect once it is set.
    m_translationOpacity->setEnabled(false);
    m_translation->setGraphicsEffect(m_translationOpacity);
    topRow->addWidget(m_translation, 1, Qt::AlignTop);

    const auto iconButtonWith = [card](const QString &symbol, const QString &name) {
        auto *button = new StyledButton(Mac_IconButtonStyle(iconButton),
                                        ButtonLabel().symbol(symbol, 14, FontWeight::medium), card);
        button->setAccessibleName(name);
        Mac_CursorViewModifier::apply(button);
        return button;
    };
    m_copyButton = iconButtonWith(QStringLiteral("doc.on.doc"), tr("Copy"));
    m_speakButton = iconButtonWith(QStringLiteral("speaker.wave.2"), tr("Speak"));
    m_bookmarkButton = iconButtonWith(QStringLiteral("bookmark"), tr("Save to library"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(m_copyButton);
    buttons->addWidget(m_speakButton);
    buttons->addWidget(m_bookmarkButton);
    auto *buttonsBox = new QWidget(card);
    buttonsBox->setLayout(buttons);
    // Raised by 2 points against the text's first line.
    buttonsBox->setContentsMargins(0, 0, 0, 0);
    topRow->addWidget(buttonsBox, 0, Qt::AlignTop);
    topRow->setContentsMargins(0, 0, 0, 0);
    column->addLayout(topRow);

    // Written like the error state's text; the reason comes from the gateway or the network.
    m_stopped = plainLabel(card);
    m_stopped->setFont(Fonts::system(11.5));
    m_stopped->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_stopped);

    m_insightSlot = new QVBoxLayout;
    m_insightSlot->setContentsMargins(0, 0, 0, 0);
    m_insightSlot->setSpacing(12);
    column->addLayout(m_insightSlot);

    connect(m_copyButton, &QAbstractButton::clicked, this, &Mac_ResultsSection::copyTranslation);
    connect(m_speakButton, &QAbstractButton::clicked, this, &Mac_ResultsSection::speakTranslation);
    connect(m_bookmarkButton, &QAbstractButton::clicked, this, &Mac_ResultsSection::toggleSaved);
    return card;
}

QWidget *Mac_ResultsSection::makeErrorState()
{
    auto *state = new QWidget(this);
    auto *column = new QVBoxLayout(state);
    column->setContentsMargins(resultHorizontalInset, 32, resultHorizontalInset, 32);
    m_error = plainLabel(state);
    m_error->setFont(Fonts::system(11.5));
    m_error->setAlignment(Qt::AlignHCenter);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addLayout(centred(m_error, 400));
    return state;
}

QWidget *Mac_ResultsSection::makeEmptyState()
{
    auto *state = new QWidget(this);
    auto *column = new QVBoxLayout(state);
    column->setContentsMargins(resultHorizontalInset, 32, resultHorizontalInset, 32);
    column->setSpacing(12);
    m_emptyTitle = plainLabel(state);
    m_emptyTitle->setText(tr("Ready to translate"));
    m_emptyTitle->setFont(Fonts::system(13, FontWeight::semibold));
    m_emptyTitle->setAlignment(Qt::AlignHCenter);
    m_emptyHint = plainLabel(state);
    m_emptyHint->setText(
        tr("Type or paste text above, then press Translate. Use Ctrl+Return to run it from the keyboard."));
    m_emptyHint->setFont(Fonts::system(11.5));
    m_emptyHint->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_emptyTitle);
    column->addLayout(centred(m_emptyHint, 280));
    return state;
}

void Mac_ResultsSection::applyColors()
{
    // Colours are resolved here to fixed values for the current scheme and do not follow it by
    // themselves, so this has to run again at each change of appearance.
    const ColorScheme scheme = Appearance::of(this);
    const QColor primary = Palette::textPrimary().resolve(scheme);
    const QColor secondary = Palette::textSecondary().resolve(scheme);
    setForeground(m_translation, primary);
    setForeground(m_emptyTitle, primary);
    setForeground(m_emptyHint, secondary);
    setForeground(m_error, Palette::danger().resolve(scheme));
    setForeground(m_stopped, Palette::danger().resolve(scheme));
}

void Mac_ResultsSection::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // applyColors() sets the palettes of the child labels and not of this widget, so it does not
    // lead back here.
    if (event->type() == QEvent::PaletteChange) {
        applyColors();
        // The bookmark's ink follows the appearance too.
        refresh();
    }
}

// The order of the checks is the priority. An open panel hides everything else. Text beats both
// progress and error: the card replaces the loader with the first piece of a running translation,
// and a translation that fails part way stays on the card. An error without text shows only once
// nothing is in progress, so during a retry the loader covers the old one.
Mac_ResultsSection::Content Mac_ResultsSection::chooseContent(const Mac_MainViewModel &viewModel)
{
    if (viewModel.showImprovePanel() || viewModel.showHowWeUsePanel())
        return Content::none;
    const bool hasText = !viewModel.translatedText().target.text().isEmpty();
    if (viewModel.isTranslateInProgress() && !hasText)
        return Content::loader;
    if (hasText)
        return Content::resultCard;
    if (!viewModel.translateError().isEmpty())
        return Content::error;
    return Content::emptyState;
}

void Mac_ResultsSection::refresh()
{
    const Content before = m_content;
    m_content = chooseContent(m_viewModel);
    // Only the change into the loader starts a hold; a refresh during loading must not, or each
    // would put the first paint off by another frame. A section that is not visible has no loader
    // to paint.
    if (m_content == Content::loader && before != Content::loader && isVisible())
        holdLoaderPaint();
    const std::pair<Content, QWidget *> pages[] = {{Content::none, m_none},
                                                   {Content::loader, m_loaderPage},
                                                   {Content::resultCard, m_resultCard},
                                                   {Content::error, m_errorState},
                                                   {Content::emptyState, m_emptyState}};
    // The page that goes is hidden before the one that comes is shown: showing a page lays out the
    // whole column at once, and the page it replaces (a long translation, say) would be laid out too.
    for (const auto &[content, page] : pages) {
        if (content != m_content)
            page->hide();
    }
    for (const auto &[content, page] : pages) {
        if (content == m_content)
            page->show();
    }

    const QString target = m_viewModel.translatedText().target.text();
    // refresh() also runs for signals that leave the text alone, and then the label is not set
    // again.
    if (m_translation->text() != target)
        m_translation->setText(target);
    const QString error = m_viewModel.translateError();
    m_error->setText(error);
    // A translation that stopped part way keeps its text but is no finished translation: it says so, and
    // nothing of it can be saved.
    const bool stopped = !error.isEmpty();
    m_stopped->setText(stopped ? tr("The translation stopped: %1").arg(error) : QString());
    // This label sits on the result card, so with no text translated it stays out of sight and the
    // error page alone tells the reason.
    m_stopped->setVisible(stopped);
    // The function may be empty, and calling an empty std::function throws, so it is tested before
    // it is called. The user is asked for at each refresh, not remembered.
    m_bookmarkButton->setVisible(!stopped && m_hasCurrentUser && m_hasCurrentUser());
    const ColorScheme scheme = Appearance::of(this);
    ButtonLabel bookmark;
    if (m_viewModel.isWordExists())
        bookmark.symbol(QStringLiteral("bookmark.fill"), 14, FontWeight::medium).color(Palette::amber());
    else
        bookmark.symbol(QStringLiteral("bookmark"), 14, FontWeight::medium)
            .color(Palette::textPrimary().resolve(scheme))
            .opacity(0.72);
    m_bookmarkButton->setLabel(bookmark);
    m_bookmarkButton->setAccessibleName(m_viewModel.isWordExists() ? tr("Remove from library") : tr("Save to library"));
    // Comes last, so that a held paint, asked for again here, already finds the new page and its
    // texts in place.
    if (m_content != Content::loader)
        releaseLoaderPaint();
}

// A loader that an answer replaces within a display frame would never be seen: the area is laid out
// and read by a screen reader at once, but the popup paints it only once it has stood for a frame, so
// a fast answer is painted once instead of twice.
void Mac_ResultsSection::holdLoaderPaint()
{
    // Ends a hold that may still run, so there is at most one timer and one filter at a time.
    releaseLoaderPaint();
    const qreal refreshRate = screen() ? screen()->refreshRate() : 0;
    // Rounded up so that the hold is never shorter than a frame: 60 Hz gives 16.7 and so 17 ms,
    // 120 Hz gives 8.3 and so 9 ms. An unknown or zero rate counts as 60.
    const auto frame = std::chrono::milliseconds(qCeil(1000 / (refreshRate > 0 ? refreshRate : 60)));
    // Qt sends the request to repaint to the top-level window, so the filter goes there and not on
    // this widget.
    window()->installEventFilter(this);
    // The handle doubles as the sign that a hold is on: 0 means none. If no answer comes first,
    // the timer ends the hold and the loader is painted.
    m_loaderPaint = Scheduler::shared().schedule(frame, [self = QPointer<Mac_ResultsSection>(this)] {
        if (self)
            self->releaseLoaderPaint();
    });
}

void Mac_ResultsSection::releaseLoaderPaint()
{
    // Makes the call harmless when nothing is held, which refresh(), the destructor and
    // holdLoaderPaint() count on.
    if (m_loaderPaint == 0)
        return;
    // The handle is zeroed before the request is posted below; eventFilter() tests it and would
    // swallow that request too if it were still set.
    Scheduler::shared().cancel(std::exchange(m_loaderPaint, 0));
    window()->removeEventFilter(this);
    // The popup asks for one paint at a time: the one held is asked for again.
    if (std::exchange(m_heldPaint, false))
        QCoreApplication::postEvent(window(), new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

bool Mac_ResultsSection::eventFilter(QObject *watched, QEvent *event)
{
    // Only the window's repaint request is stopped, and only during a hold; layout, input and
    // other events pass. However many requests are swallowed, one flag remembers them and one
    // request replaces them.
    if (m_loaderPaint != 0 && watched == window() && event->type() == QEvent::UpdateRequest) {
        m_heldPaint = true;
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Mac_ResultsSection::copyTranslation()
{
    // Taken from the view model, so while a translation is still arriving this copies the part
    // that is there so far.
    Helper::shared().copyString(m_viewModel.translatedText().target.text());
}

void Mac_ResultsSection::speakTranslation()
{
    m_speechSynthesizer.speak(m_viewModel.translatedText().target.text());
}

// Nothing on the button changes here: isWordExistsChanged leads to refresh(), which swaps the icon
// and its accessible name.
void Mac_ResultsSection::toggleSaved()
{
    // The view model sets the flag itself once the store has answered.
    if (m_viewModel.isWordExists())
        m_viewModel.removeFromLibrary();
    else
        m_viewModel.saveToLibrary();
}

void Mac_ResultsSection::fadeTranslation(qreal to)
{
    m_translationOpacity->setEnabled(true);
    auto *animation = new QPropertyAnimation(m_translationOpacity, "opacity", this);
    animation->setDuration(fadeMilliseconds);
    animation->setEasingCurve(to < 1 ? QEasingCurve::InQuad : QEasingCurve::OutQuad);
    // With no start value set, the animation begins at the opacity the effect has at that moment.
    animation->setEndValue(to);
    // The effect goes off only after a fade in. After a fade out it must stay on, as it is what
    // keeps the old text invisible until the new one is set.
    if (to >= 1)
        connect(animation, &QPropertyAnimation::finished, this, [this] { m_translationOpacity->setEnabled(false); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void Mac_ResultsSection::applyAlternative(const QString &text)
{
    // The same text again would only make the label blink.
    if (text == m_viewModel.translatedText().target.text())
        return;
    fadeTranslation(0);
    // Waits just as long as the fade out takes, so the text changes while it cannot be seen.
    Scheduler::shared().schedule(std::chrono::milliseconds(fadeMilliseconds),
                                 [self = QPointer<Mac_ResultsSection>(this), text] {
                                     // The section may be destroyed during the wait; the guarded
                                     // pointer is then null and the swap is dropped.
                                     if (!self)
                                         return;
                                     // The pair is read after the wait and only its target text
                                     // replaced, so a change to the rest of it in the meantime is
                                     // kept.
                                     TranslatedText pair = self->m_viewModel.translatedText();
                                     pair.target.setText(text);
                                     self->m_viewModel.setTranslatedText(pair);
                                     // Follows the new text, which reaches the label through
                                     // translatedTextChanged and refresh(); started earlier, it
                                     // would bring the old text back into view.
                                     self->fadeTranslation(1);
                                 });
}

} // namespace quillbox
