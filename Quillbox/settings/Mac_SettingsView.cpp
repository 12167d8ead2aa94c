/*
 * Lays out the content of the settings window and keeps the shown panel in step with the sidebar.
 * The sidebar reports a change through selectionChanged, select() stores it and decides whether
 * the page differs, and showSelectedPanel() builds a new panel and hands it to the scroll area,
 * which deletes the old one. Panels thus live only as long as their page shows, while the sign-in
 * view model belongs to the view and outlasts them. The view also paints the rounded surface
 * behind its children.
 */
#include "Quillbox/settings/Mac_SettingsView.h"

#include "Quillbox/checker/model/Mac_CheckerSettingsStore.h"
#include "Quillbox/chrome/Mac_WindowChromeConfigurator.h"
#include "Quillbox/chrome/Mac_WindowTitleBar.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Mac_TranslatorSurfaceBackground.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"
#include "Quillbox/platform/bundle/InfoDictionary.h"
#include "Quillbox/settings/Mac_SettingsAccountPanel.h"
#include "Quillbox/settings/Mac_SettingsGeneralPanel.h"
#include "Quillbox/settings/Mac_SettingsSidebar.h"
#include "Quillbox/settings/Mac_SettingsSupportPanel.h"
#include "Quillbox/store/AuthenticationViewModel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillbox {

namespace {
// Given to both the title bar and the painted surface, so that their upper corners follow the same
// curve.
constexpr qreal cornerRadius = 16;
constexpr int sidebarWidth = 180;
constexpr int panelBottomPadding = 16;
} // namespace

// Members are initialized in the order of their declaration, so m_options is ready when the
// sidebar's options read the checker store from it. The sidebar and the scroll area start without
// a parent and get this view as theirs when the body layout joins the outer one.
Mac_SettingsView::Mac_SettingsView(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_authViewModel(new AuthenticationViewModel(this))
    , m_sidebar(
          new Mac_SettingsSidebar({.version = appVersion(),
                                   .checkerSettings = m_options.checker.settings ? m_options.checker.settings
                                                                                 : &Mac_CheckerSettingsStore::shared(),
                                   .width = sidebarWidth}))
    , m_scrollArea(new QScrollArea)
{
    setObjectName(QStringLiteral("translator.popup"));
    setMinimumSize(m_options.contentSize);
    // Keeps the corners outside the rounded surface see-through; otherwise the window's background
    // would fill them.
    setAttribute(Qt::WA_TranslucentBackground);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *titleBar
        = new Mac_WindowTitleBar({.title = QStringLiteral(QT_TRANSLATE_NOOP("Quillbox", "Quillbox Settings")),
                                  .height = m_options.titleBarHeight,
                                  .font = Fonts::system(13, FontWeight::medium),
                                  .closesWindow = false,
                                  .cornerRadius = cornerRadius},
                                 this);
    connect(titleBar, &Mac_WindowTitleBar::closeRequested, this, &Mac_SettingsView::closeWindow);
    layout->addWidget(titleBar);
    new Mac_WindowChromeConfigurator(Mac_WindowChromeSizeMode::minimum(m_options.contentSize), this);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_sidebar);
    // The container follows the width of the viewport and there is no horizontal scroll bar, so a
    // panel has to fit the width; only its height scrolls.
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page's controls take the keyboard and the area scrolls to the one that has it: the area
    // itself is no stop of Tab.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    // The surface shows through the scrolling area.
    m_scrollArea->setAutoFillBackground(false);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    body->addWidget(m_scrollArea, 1);
    layout->addLayout(body, 1);

    connect(m_sidebar, &Mac_SettingsSidebar::selectionChanged, this, &Mac_SettingsView::select);
    // The name can change while any page shows. The cast gives null for the other pages, and
    // nothing is lost then, because a general panel built later asks isSignedIn() itself.
    connect(m_authViewModel, &AuthenticationViewModel::displayNameChanged, this, [this]() {
        if (auto *general = qobject_cast<Mac_SettingsGeneralPanel *>(m_panel.data()))
            general->setSignedIn(isSignedIn());
    });
    // The first page is built directly: no selectionChanged has arrived yet, and the view's own
    // members already start at general.
    showSelectedPanel();
}

Mac_SettingsView::~Mac_SettingsView() = default;

Mac_SettingsSection Mac_SettingsView::section() const
{
    return m_section;
}

Mac_AssistantSection Mac_SettingsView::writingSub() const
{
    return m_writingSub;
}

bool Mac_SettingsView::isSignedIn() const
{
    // An empty display name is what counts as signed out.
    return !m_authViewModel->displayName().isEmpty();
}

QString Mac_SettingsView::appVersion()
{
    return InfoDictionary::main().shortVersionString();
}

AuthenticationViewModel &Mac_SettingsView::authViewModel() const
{
    return *m_authViewModel;
}

Mac_SettingsSidebar *Mac_SettingsView::sidebar() const
{
    return m_sidebar;
}

QWidget *Mac_SettingsView::selectedPanel() const
{
    return m_panel.data();
}

void Mac_SettingsView::closeWindow()
{
    window()->close();
}

void Mac_SettingsView::select(Mac_SettingsSection section, Mac_AssistantSection writingSub)
{
    // The sub-page matters only while the writing assistant shows. If only the sub-page changes
    // while the section stays support, it is stored without a rebuild, and it takes effect when
    // the assistant is next selected, since the section differs then. Skipping needless rebuilds
    // keeps the state of the current panel.
    const bool changed
        = section != m_section || (section == Mac_SettingsSection::writingAssistant && writingSub != m_writingSub);
    m_section = section;
    m_writingSub = writingSub;
    if (changed)
        showSelectedPanel();
}

void Mac_SettingsView::showSelectedPanel()
{
    // Has no parent until setWidget() below passes it to the scroll area, which then owns it and
    // the panel inside.
    auto *container = new QWidget;
    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, panelBottomPadding);
    layout->setSpacing(0);
    // Every case has to set m_panel: the old panel is still alive here, and a case that left the
    // pointer alone would move that panel into the new container.
    switch (m_section) {
    case Mac_SettingsSection::general:
        m_panel = new Mac_SettingsGeneralPanel({.isSignedIn = isSignedIn(), .hotkeys = m_options.hotkeys}, container);
        break;
    case Mac_SettingsSection::writingAssistant:
        m_panel = new Mac_CheckerSettingsSection(m_writingSub, m_options.checker, container);
        break;
    case Mac_SettingsSection::account:
        m_panel = new Mac_SettingsAccountPanel(*m_authViewModel, container);
        break;
    case Mac_SettingsSection::support:
        m_panel = new Mac_SettingsSupportPanel(container);
        break;
    }
    layout->addWidget(m_panel);
    // Takes up the spare height, so that a short panel stays at the top instead of being
    // stretched.
    layout->addStretch(1);
    // Deletes the previous panel, which ends a hot-key recording it had going.
    m_scrollArea->setWidget(container);
    // This has to follow setWidget(), which turns background filling on for the widget it is
    // given; set earlier, it would be undone and the surface hidden.
    container->setAutoFillBackground(false);
}

void Mac_SettingsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::of(this);
    const QRectF surface = QRectF(rect());
    // The fill and the hairline share this radius, so the stroke runs along the edge of the
    // surface.
    const qreal radius = Mac_TranslatorSurfaceBackground::cornerRadiusIn(this, cornerRadius);
    Mac_TranslatorSurfaceBackground(radius).paint(painter, surface, scheme);
    Shapes::strokeInside(painter, surface, radius, Palette::hairlineStroke().resolve(scheme), 1);
}

} // namespace quillbox
