/*
 * Builds the translator popup and joins its parts: signals from the language row, the input card
 * and the tone flag become calls on the view model, the application state or the window opener.
 * Text changes come back through translatedTextChanged and are compared with the last source text
 * and language codes seen here, so each reaction runs only for the part that changed. Showing the
 * popup and layout requests from the column both post their work to a later turn of the main
 * queue. The children hold references to the view model, which fixes the order of destruction.
 */
#include "Quillbox/translator/ui/Mac_MainView.h"

#include "Quillbox/design/Mac_TranslatorSurfaceModifier.h"
#include "Quillbox/design/ModifiedView.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/insight/ui/Mac_AlternativesView.h"
#include "Quillbox/insight/ui/Mac_UsageExamplesView.h"
#include "Quillbox/platform/cloud/CloudAuth.h"
#include "Quillbox/platform/concurrency/MainQueue.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/platform/speech/SpeechSynthesizer.h"
#include "Quillbox/shell/AppState.h"
#include "Quillbox/store/AuthenticationViewModel.h"
#include "Quillbox/translator/model/Mac_MainViewModel.h"
#include "Quillbox/translator/ui/Mac_InputCardView.h"
#include "Quillbox/translator/ui/Mac_LanguageSelectorRow.h"
#include "Quillbox/translator/ui/Mac_PopupOverlayLayer.h"
#include "Quillbox/translator/ui/Mac_ResultsSection.h"
#include "Quillbox/translator/ui/Mac_ToneDropdown.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace quillbox {

// The synthesizer is taken out of m_environment, not out of the parameter, which has already been
// moved from. This relies on m_environment being declared before m_speechSynthesizer; afterwards
// the pointer inside m_environment is empty.
Mac_MainView::Mac_MainView(Environment environment, QWidget *parent)
    : QWidget(parent)
    , m_environment(std::move(environment))
    , m_viewModel(std::make_unique<Mac_MainViewModel>())
    , m_authViewModel(std::make_unique<AuthenticationViewModel>())
    , m_speechSynthesizer(m_environment.speechSynthesizer ? std::move(m_environment.speechSynthesizer)
                                                          : SpeechSynthesizer::create())
{
    Q_ASSERT(m_environment.appState);
    setObjectName(QStringLiteral("translator.popup"));
    setAccessibleName(tr("Translator"));
    setAttribute(Qt::WA_TranslucentBackground);

    m_languageRow = new Mac_LanguageSelectorRow(*m_viewModel);
    connect(m_languageRow, &Mac_LanguageSelectorRow::settingsRequested, this, &Mac_MainView::openSettings);
    connect(m_languageRow, &Mac_LanguageSelectorRow::libraryRequested, this, &Mac_MainView::openLibrary);
    connect(m_languageRow, &Mac_LanguageSelectorRow::quitRequested, this, &Mac_MainView::quitApp);
    connect(m_languageRow, &Mac_LanguageSelectorRow::recentTranslationSelected, this,
            [this](const Mac_MainViewModel::RecentTranslation &entry) { m_viewModel->selectRecentTranslation(entry); });
    connect(m_languageRow, &Mac_LanguageSelectorRow::languageChanged, this, &Mac_MainView::translateWithStyle);
    m_inputCard
        = new Mac_InputCardView(*m_viewModel, *m_environment.appState, {.openWindow = m_environment.openWindow});
    connect(m_inputCard, &Mac_InputCardView::clearAdditionalHelpRequested, this,
            [this] { m_viewModel->resetResults(); });
    connect(m_inputCard, &Mac_InputCardView::translateRequested, this, &Mac_MainView::translateWithStyle);
    // The predicate asks CloudAuth each time it is called, so a refresh after a sign-in or
    // sign-out gets the current answer rather than the one from construction.
    m_results = new Mac_ResultsSection(*m_viewModel, *m_speechSynthesizer,
                                       [] { return CloudAuth::shared().currentUser().has_value(); });
    // Whether Bookmark shows follows every sign-in and sign-out while the popup is open.
    m_auth = &CloudAuth::shared();
    // The listener lives in the shared CloudAuth object, not in the popup, so it holds the results
    // weakly and the destructor has to remove it by its handle.
    m_authListener = m_auth->addStateListener(
        [results = QPointer<Mac_ResultsSection>(m_results)](CloudAuth &, const std::optional<CloudUser> &) {
            if (results)
                results->refresh();
        });
    // Under the translation: the alternatives, then the word analysis.
    auto *alternatives = new Mac_AlternativesView;
    alternatives->follow(*m_viewModel);
    connect(alternatives, &Mac_AlternativesView::alternativeChosen, m_results, &Mac_ResultsSection::applyAlternative);
    m_results->insightSlot()->addWidget(alternatives);
    auto *analysis = new Mac_UsageExamplesView;
    analysis->follow(*m_viewModel);
    m_results->insightSlot()->addWidget(analysis);

    m_column = new QWidget;
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_languageRow);
    column->addWidget(m_inputCard);
    column->addWidget(m_results);
    // The stretch takes the spare height when the column is shorter than the popup: a column of
    // 300 in a popup of 360 leaves 60 empty at the bottom instead of spreading the cards apart.
    column->addStretch(1);
    m_column->installEventFilter(this);
    m_editor = m_inputCard->editor();
    m_editor->installEventFilter(this);

    m_scrollArea = new QScrollArea;
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(true);
    // Hidden bars still scroll: the wheel works, and refreshOnShow moves the vertical bar's value
    // to return to the top.
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column's controls take the keyboard and the area scrolls to the one that has it: the
    // area itself is no stop of Tab.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setAutoFillBackground(false);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    m_scrollArea->setWidget(m_column);
    // The scroll area fills its content's background; the surface shows through instead.
    m_column->setAutoFillBackground(false);

    auto *surface = new ModifiedView(Mac_TranslatorSurfaceModifier(16), this);
    m_surface = surface;
    auto *surfaceLayout = new QVBoxLayout(surface);
    surfaceLayout->setContentsMargins(0, 0, 0, 0);
    surfaceLayout->addWidget(m_scrollArea);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(surface);

    // Created after the surface, so as the later sibling it is stacked above it. It is in no
    // layout; resizeEvent gives it its geometry.
    m_overlayLayer = new Mac_PopupOverlayLayer(this);
    m_languageRow->setOverlayLayer(m_overlayLayer);
    connect(m_inputCard, &Mac_InputCardView::tonePopoverChanged, this, &Mac_MainView::syncToneDropdown);

    // The starting values are recorded before the connection is made, so the first signal is
    // compared with real text and codes and not with empty ones.
    const TranslatedText text = m_viewModel->translatedText();
    m_sourceText = text.source.text();
    m_sourceCode = text.source.languageCode();
    m_targetCode = text.target.languageCode();
    connect(m_viewModel.get(), &Mac_MainViewModel::translatedTextChanged, this, &Mac_MainView::viewModelTextChanged);
    // Gives sizeHint a real content height before the first layout request arrives.
    measureContent();
}

Mac_MainView::~Mac_MainView()
{
    if (m_auth)
        m_auth->removeStateListener(m_authListener);
    // The children hold references to the view model; they go first. The editor's last focus change
    // is no longer the popup's.
    m_editor->removeEventFilter(this);
    // Members are destroyed before QWidget's destructor deletes the remaining children, so without
    // these two deletes the cards would outlive the view model and the synthesizer they refer to.
    delete m_overlayLayer;
    delete m_surface;
}

Mac_MainViewModel &Mac_MainView::viewModel() const
{
    return *m_viewModel;
}

// Clamps to the range 360 to 700: 200 gives 360, 500 stays 500 and 900 gives 700.
int Mac_MainView::popupHeight(int contentHeight)
{
    return std::min(maximumPopupHeight, std::max(minimumPopupHeight, contentHeight));
}

QSize Mac_MainView::sizeHint() const
{
    return {popupWidth, popupHeight(m_contentHeight)};
}

// The same as the preferred size, so a layout that holds the popup does not squeeze it below its
// content's clamped height.
QSize Mac_MainView::minimumSizeHint() const
{
    return sizeHint();
}

void Mac_MainView::measureContent()
{
    // Cleared before measuring, so a layout request that comes from here on can post a new
    // measurement.
    m_measurePending = false;
    QLayout *column = m_column->layout();
    // Wrapped text makes the height depend on the width, so the layout is asked for its height at
    // the popup's fixed width when it supports that, and for its plain size hint otherwise.
    const int height
        = column->hasHeightForWidth() ? column->totalHeightForWidth(popupWidth) : column->totalSizeHint().height();
    if (height == m_contentHeight)
        return;
    // Stored unclamped; sizeHint applies the limits. updateGeometry is what makes a parent layout
    // ask for the hint again.
    m_contentHeight = height;
    updateGeometry();
}

bool Mac_MainView::eventFilter(QObject *watched, QEvent *event)
{
    // The focus state follows the editor's focus, whoever moved it.
    if (watched == m_editor) {
        if (event->type() == QEvent::FocusIn)
            m_focusedField = FocusFieldEnum::originalWord;
        else if (event->type() == QEvent::FocusOut && m_focusedField == FocusFieldEnum::originalWord)
            m_focusedField.reset();
    }
    // The size is stored on a later turn, never in the middle of a layout pass.
    if (watched == m_column && event->type() == QEvent::LayoutRequest && !m_measurePending) {
        // The flag merges requests: however many arrive before the posted call runs, the column is
        // measured once. The weak pointer covers a popup destroyed in the meantime.
        m_measurePending = true;
        MainQueue::post([self = QPointer<Mac_MainView>(this)] {
            if (self)
                self->measureContent();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void Mac_MainView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_overlayLayer->setGeometry(rect());
}

// Compares the current text with the recorded values. Each record is updated before the view model
// is called, so if that call emits the signal again, the nested run finds that value unchanged and
// does not repeat the step.
void Mac_MainView::viewModelTextChanged()
{
    const TranslatedText text = m_viewModel->translatedText();
    if (text.source.text() != m_sourceText) {
        m_sourceText = text.source.text();
        // An emptied source takes its translation with it: with "Hallo" and "Hello" on show,
        // deleting "Hallo" also clears "Hello". The language codes in the copy stay as they are.
        if (m_sourceText.isEmpty() && !text.target.text().isEmpty()) {
            TranslatedText cleared = text;
            cleared.target.setText(QString());
            m_viewModel->setTranslatedText(cleared);
        }
        m_viewModel->clearAdditionalHelp();
    }
    if (text.source.languageCode() != m_sourceCode) {
        m_sourceCode = text.source.languageCode();
        m_viewModel->clearAdditionalHelp();
    }
    if (text.target.languageCode() != m_targetCode) {
        m_targetCode = text.target.languageCode();
        syncImageTargetLanguage();
    }
}

Mac_ToneDropdown *Mac_MainView::toneDropdown() const
{
    return m_toneDropdown;
}

// Builds or removes the dropdown to match the input card's flag. Repeated calls with the same
// value do no harm: a second open keeps the existing dropdown, and a close without one only clears
// the pointer.
void Mac_MainView::syncToneDropdown(bool open)
{
    if (!open) {
        // It may be closing from its own row's click, so it goes on a later turn.
        if (m_toneDropdown) {
            // A pick or Escape by keyboard hands the keyboard back: to the pill when the dropdown opened from it.
            const bool hadKeyboard = m_toneDropdown->isAncestorOf(QApplication::focusWidget());
            // Whether the dropdown has the keyboard is read before this, because hiding a widget
            // takes the focus from it. If the keyboard is already elsewhere, it is left there.
            m_toneDropdown->hide();
            m_toneDropdown->deleteLater();
            if (hadKeyboard) {
                QWidget *before = m_focusBeforeToneDropdown;
                (before ? before : m_inputCard->tonePill())->setFocus(Qt::PopupFocusReason);
            }
        }
        // Cleared at once although the deletion is deferred, so opening again in the same turn
        // builds a new dropdown.
        m_toneDropdown = nullptr;
        return;
    }
    if (m_toneDropdown)
        return;
    // Recorded before the dropdown exists, so it cannot be one of the dropdown's own rows.
    m_focusBeforeToneDropdown = QApplication::focusWidget();
    m_toneDropdown
        = new Mac_ToneDropdown({
                                   .get = [] { return Mac_InputCardView::translationStyle(); },
                                   .set =
                                       [](const QString &tone) {
                                           // Picking a tone only stores it; no translation starts
                                           // here.
                                           UserDefaults::standard().setValue(
                                               QString::fromLatin1(Mac_InputCardView::translationStyleKey), tone);
                                       },
                               },
                               m_inputCard->tonePillFrame(), Mac_ToneDropdown::toneOptions(), m_overlayLayer);
    // Dismissal only lowers the card's flag. The dropdown is removed when the card reports the
    // change through tonePopoverChanged.
    connect(m_toneDropdown, &Mac_ToneDropdown::dismissed, this, [this] { m_inputCard->setShowTonePopover(false); });
    // 36 below the pill's top, its leading edges with the pill's.
    m_toneDropdown->move(m_inputCard->tonePill()->mapTo(this, QPoint(0, 36)));
    // The position was computed in the popup's coordinates, which are also the layer's, since
    // resizeEvent lays the layer over the popup's whole rectangle.
    m_overlayLayer->addOverlay(m_toneDropdown,
                               Mac_PopupOverlayLayer::stackOrder(Mac_PopupOverlayLayer::inputCardZ, 1000));
}

void Mac_MainView::translateWithStyle()
{
    // The style is read at the moment of translating, so a tone chosen earlier applies from the
    // next translation on.
    m_viewModel->translate(Mac_InputCardView::translationStyle());
}

void Mac_MainView::syncImageTargetLanguage()
{
    // Falls back to "en" while the target has no language code.
    m_environment.appState->setToLanguageForImageText(
        m_viewModel->translatedText().target.languageCode().value_or(QStringLiteral("en")));
}

void Mac_MainView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setUpOnAppear();
}

void Mac_MainView::setUpOnAppear()
{
    m_viewModel->setModelContext(m_environment.modelContext);
    MainQueue::post([self = QPointer<Mac_MainView>(this)] {
        if (self)
            self->refreshOnShow();
    });
}

void Mac_MainView::refreshOnShow()
{
    // Needed although viewModelTextChanged does the same: that one reacts only to changes, and the
    // constructor records the first target code without passing it on.
    syncImageTargetLanguage();
    setFocusedField(FocusFieldEnum::originalWord);
    if (m_environment.appState->scrollToTop())
        m_scrollArea->verticalScrollBar()->setValue(0);
}

void Mac_MainView::setFocusedField(std::optional<FocusFieldEnum> field)
{
    // Set before the focus moves, so the focus events that come back through eventFilter find the
    // state already right. Clearing the editor's focus then leaves the new value alone.
    m_focusedField = field;
    if (field == FocusFieldEnum::originalWord)
        m_editor->setFocus(Qt::PopupFocusReason);
    else if (m_editor->hasFocus())
        m_editor->clearFocus();
}

void Mac_MainView::openSettings()
{
    m_environment.appState->setMenuPresented(false);
    if (m_environment.openWindow)
        m_environment.openWindow(Mac_RegularWindowID::settings);
}

void Mac_MainView::openLibrary()
{
    AppState &state = *m_environment.appState;
    state.setMenuPresented(false);
    // A counter rather than a flag, so each request gives a new value, 4 after 3, even when the
    // library was asked for just before. It is raised before the window opens.
    state.setLibraryOpenRequest(state.libraryOpenRequest() + 1);
    if (m_environment.openWindow)
        m_environment.openWindow(Mac_RegularWindowID::library);
}

void Mac_MainView::quitApp()
{
    QCoreApplication::quit();
}

} // namespace quillbox
