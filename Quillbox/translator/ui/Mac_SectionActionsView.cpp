/*
 * Builds a row of a camera button and two pills and turns their clicks into changes of view model
 * and application state. The pills keep no state of their own: a click flips a flag in the view
 * model, whose change signals bring refresh() back to redraw them. The camera starts a coroutine
 * that hides the popup, waits, awaits the region picker and hands the decoded image to the
 * application state before a window is opened for it. m_isCapturing lets one such run go at a
 * time.
 */
#include "Quillbox/translator/ui/Mac_SectionActionsView.h"

#include "Quillbox/design/ButtonLabel.h"
#include "Quillbox/design/Mac_CursorViewModifier.h"
#include "Quillbox/design/Mac_IconButtonStyle.h"
#include "Quillbox/design/Mac_ToolPillButtonStyle.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/platform/capture/ScreenRegionCapture.h"
#include "Quillbox/platform/concurrency/SleepAwaiter.h"
#include "Quillbox/shell/AppState.h"
#include "Quillbox/translator/model/Mac_MainViewModel.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLoggingCategory>
#include <QPointer>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(lcSectionActions, "Quillbox.Translator.SectionActions")

} // namespace

Mac_SectionActionsView::Mac_SectionActionsView(Mac_MainViewModel &viewModel, AppState &appState,
                                               std::function<void(Mac_RegularWindowID)> openWindow, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_appState(appState)
    , m_openWindow(std::move(openWindow))
    , m_screenCapture(&ScreenRegionCapture::captureScreenRegion)
{
    m_cameraButton = new StyledButton(Mac_IconButtonStyle({.size = 28, .cornerRadius = 6, .iconSize = 14}),
                                      ButtonLabel().symbol(QStringLiteral("camera"), 14), this);
    m_cameraButton->setAccessibleName(tr("Translate a region of the screen"));
    m_cameraButton->setToolTip(tr("Translate a region of the screen"));
    m_improvePill = new StyledButton(
        Mac_ToolPillButtonStyle(Mac_ToolPillTone::improve, false),
        ButtonLabel().symbol(QStringLiteral("wand.and.sparkles")).text(tr("Improve")).spacing(4), this);
    m_improvePill->setAccessibleName(tr("Improve - check grammar & suggest better wording"));
    m_explainPill
        = new StyledButton(Mac_ToolPillButtonStyle(Mac_ToolPillTone::explain, false),
                           ButtonLabel().symbol(QStringLiteral("bubble.left")).text(tr("Explain")).spacing(4), this);
    m_explainPill->setObjectName(QStringLiteral("explain.button"));
    m_explainPill->setAccessibleName(tr("Explain - chat with AI about how natives use this"));
    Mac_CursorViewModifier::apply(m_cameraButton);
    Mac_CursorViewModifier::apply(m_improvePill);
    Mac_CursorViewModifier::apply(m_explainPill);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->setAlignment(Qt::AlignVCenter);
    row->addWidget(m_cameraButton);
    row->addWidget(m_improvePill);
    row->addWidget(m_explainPill);

    // The lambda drops the returned task: a QCoro task starts at once and runs on without being
    // awaited.
    connect(m_cameraButton, &QAbstractButton::clicked, this, [this] { startImageTranslation(); });
    connect(m_improvePill, &QAbstractButton::clicked, this, &Mac_SectionActionsView::toggleImprovePanel);
    connect(m_explainPill, &QAbstractButton::clicked, this, &Mac_SectionActionsView::toggleHowWeUsePanel);
    // The list deduces one pointer type, so a signal added here must have the same signature as
    // the others.
    for (auto signal : {&Mac_MainViewModel::translatedTextChanged, &Mac_MainViewModel::showImprovePanelChanged,
                        &Mac_MainViewModel::showHowWeUsePanelChanged})
        connect(&m_viewModel, signal, this, &Mac_SectionActionsView::refresh);
    // The signals tell only of later changes, so the first state is read here.
    refresh();
}

Mac_SectionActionsView::~Mac_SectionActionsView() = default;

void Mac_SectionActionsView::refresh()
{
    const bool hasText = !m_viewModel.translatedText().source.text().isEmpty();
    m_improvePill->setEnabled(hasText);
    m_explainPill->setEnabled(hasText);
    // As the answer streams in, only a changed flag lays the pills out and paints them again.
    if (m_improvePill->buttonStyle().isOn() != m_viewModel.showImprovePanel())
        m_improvePill->setButtonStyle(
            Mac_ToolPillButtonStyle(Mac_ToolPillTone::improve, m_viewModel.showImprovePanel()));
    if (m_explainPill->buttonStyle().isOn() != m_viewModel.showHowWeUsePanel())
        m_explainPill->setButtonStyle(
            Mac_ToolPillButtonStyle(Mac_ToolPillTone::explain, m_viewModel.showHowWeUsePanel()));
}

// The flag is read once and its opposite written at the end. On the way to open, the other panel
// is closed first, so the two are not both open between the setters; on the way to closed, the
// other is left as it is.
void Mac_SectionActionsView::toggleImprovePanel()
{
    m_appState.setScrollToTop(false);
    const bool open = m_viewModel.showImprovePanel();
    if (!open)
        m_viewModel.setShowHowWeUsePanel(false);
    m_viewModel.setShowImprovePanel(!open);
}

// Works as toggleImprovePanel() with the flags exchanged, but leaves the scroll state of the
// application alone.
void Mac_SectionActionsView::toggleHowWeUsePanel()
{
    const bool open = m_viewModel.showHowWeUsePanel();
    if (!open)
        m_viewModel.setShowImprovePanel(false);
    m_viewModel.setShowHowWeUsePanel(!open);
}

void Mac_SectionActionsView::setScreenCapture(ScreenCapture capture)
{
    // Used from the next run that reaches the picker. It must hold a callable, as it is called
    // without a check.
    m_screenCapture = std::move(capture);
}

QCoro::Task<> Mac_SectionActionsView::startImageTranslation()
{
    if (m_isCapturing)
        co_return;
    // Set before the first suspension, so a second click during the delay or the pick returns
    // above.
    m_isCapturing = true;
    // The widget can be destroyed during either co_await, so the guard is checked after each one
    // and members are reached through self from then on.
    const QPointer<Mac_SectionActionsView> self(this);
    // The popup and the image window must be off the screen before the screen is frozen for the picker.
    m_appState.setMenuPresented(false);
    m_appState.setPickingRegion(true);
    co_await sleep(popupClosingDelay);
    if (!self)
        co_return;
    const QByteArray png = co_await self->m_screenCapture();
    if (!self)
        co_return;
    // Cleared as soon as the picker returns, whatever it gave, so a cancelled or unreadable
    // capture leaves the camera ready for the next press.
    self->m_isCapturing = false;
    self->m_appState.setPickingRegion(false);
    const QImage image = png.isEmpty() ? QImage() : QImage::fromData(png, "PNG");
    // Empty data and data that is no PNG both end as a null image; only the second is logged,
    // since an empty result is a cancelled pick.
    if (image.isNull()) {
        if (!png.isEmpty())
            qCWarning(lcSectionActions) << "The captured region is not a readable PNG";
        co_return;
    }
    // Other code ran during the pick and may have presented the popup again, so it is closed once
    // more.
    self->m_appState.setMenuPresented(false);
    // The request is made before the callback runs, so it already stands when the window opens.
    self->m_appState.requestImageTranslation(image);
    if (self->m_openWindow)
        self->m_openWindow(Mac_RegularWindowID::imageTranslate);
}

} // namespace quillbox
