/*
 * Shows whether accessibility is on and lets the user turn it on. All of it hangs on m_trusted:
 * the monitor's statusChanged writes the flag, showStatus redraws the header, the status row and
 * the button from it, and a click on the button reads it to choose between closing the window and
 * turning accessibility on. Polling is bound to the page's visibility: showEvent starts it if
 * access is still lacking, and hideEvent stops it.
 */
#include "Quillbox/settings/Mac_CheckerOnboardingView.h"

#include "Quillbox/design/ActivitySpinner.h"
#include "Quillbox/design/AdaptivePalette.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Mac_GlassButtonStyle.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/settings/SettingsCard.h"
#include "Quillbox/settings/SettingsSymbol.h"
#include "Quillbox/settings/SettingsText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillbox {

namespace {

constexpr int viewWidth = 460;
constexpr int padding = 36;

// Puts one colour in both slots of the adaptive colour, so it stays the same in either appearance.
AdaptiveColor fixed(const QColor &color)
{
    return {color, color};
}

} // namespace

// Members are initialised in the order the class declares them: m_bus must stay ahead of m_monitor
// and m_trusted, which both use it.
Mac_CheckerOnboardingView::Mac_CheckerOnboardingView(Options options, QWidget *parent)
    : QWidget(parent)
    , m_bus(options.bus.value_or(QDBusConnection::sessionBus()))
    , m_monitor(m_bus)
    , m_trusted(options.initiallyTrusted.value_or(Mac_AccessibilityPermissionMonitor::isProcessTrusted(m_bus)))
    , m_header(new SettingsSymbol(QString(), 44, Palette::accent()))
    , m_spinner(new ActivitySpinner(Palette::textSecondary().resolve(Appearance::current())))
    , m_grantedIcon(new SettingsSymbol(QStringLiteral("checkmark.circle.fill"), 12, Palette::accent()))
    , m_status(new QLabel)
    , m_button(new StyledButton(
          Mac_GlassButtonStyle({.height = 32, .horizontalPadding = 20, .fontSize = 13, .cornerRadius = 14},
                               Mac_GlassButtonVariant::primary),
          ButtonLabel()))
{
    setObjectName(QStringLiteral("CheckerOnboarding"));
    setFixedWidth(viewWidth);
    // Set before showEvent can start the polling, which then asks once a second.
    m_monitor.pollInterval = std::chrono::seconds(1);
    connect(&m_monitor, &Mac_AccessibilityPermissionMonitor::statusChanged, this,
            [this](Mac_AccessibilityPermissionMonitor::Status status) {
                // Every status other than trusted counts as not granted, so the page returns to
                // waiting if access is turned off again while the monitor reports.
                m_trusted = status == Mac_AccessibilityPermissionMonitor::Status::trusted;
                showStatus();
            });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(20);
    m_header->setParent(this);
    layout->addWidget(m_header, 0, Qt::AlignHCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    QLabel *title = settingsText(tr("Enable system-wide checking"), Fonts::system(18, FontWeight::semibold),
                                 Palette::textPrimary());
    QLabel *explanation
        = settingsText(tr("Quillbox needs Accessibility access to check spelling and grammar in any app's text field. "
                          "Your text is only sent for checking when you write — never stored."),
                       Fonts::system(13), Palette::textSecondary());
    // These labels have no parent yet; adding their layout to the page's layout makes them
    // children of the page.
    for (QLabel *label : {title, explanation}) {
        label->setAlignment(Qt::AlignHCenter);
        texts->addWidget(label);
    }
    layout->addLayout(texts);

    auto *note = new SettingsCard(
        10, [](ColorScheme scheme) { return Palette::glassFill().resolve(scheme); }, this);
    auto *noteLayout = new QHBoxLayout(note);
    noteLayout->setContentsMargins(10, 10, 10, 10);
    noteLayout->setSpacing(8);
    noteLayout->addWidget(new SettingsSymbol(QStringLiteral("lock.shield.fill"), 13, Palette::accent(), note), 0,
                          Qt::AlignTop);
    noteLayout->addWidget(settingsText(tr("Passwords, credit card numbers, security codes and other sensitive fields "
                                          "are excluded by default and never read."),
                                       Fonts::system(12), Palette::textSecondary(), 1.0, note),
                          1);
    layout->addWidget(note);

    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    // This stretch and the one at the end centre the row. Spinner and icon both sit in it, but a
    // hidden widget takes no room, so the text stays centred with whichever one is shown.
    statusRow->addStretch(1);
    m_spinner->setParent(this);
    m_grantedIcon->setParent(this);
    statusRow->addWidget(m_spinner);
    statusRow->addWidget(m_grantedIcon);
    m_status->setParent(this);
    statusRow->addWidget(m_status);
    statusRow->addStretch(1);
    layout->addLayout(statusRow);

    m_button->setParent(this);
    // The flag is read at the time of the click, so one connection serves both labels of the
    // button. The view is only the content, so closing goes to the window that holds it.
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        if (m_trusted)
            window()->close();
        else
            enableAccessibility();
    });
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    // Qt and GTK applications look for accessibility as they start.
    QLabel *restart = settingsText(tr("Applications that were already open must be restarted before they can be "
                                      "checked."),
                                   Fonts::system(11.5), Palette::textSecondary());
    restart->setAlignment(Qt::AlignHCenter);
    // Takes 8 off the layout's spacing of 20, which leaves 12 between the button and the label
    // that belongs to it.
    layout->addSpacing(-8);
    layout->addWidget(restart);
    // The status label and the button were made without text, and the header without a symbol;
    // this fills them for the starting state and needs them all in place.
    showStatus();
}

Mac_CheckerOnboardingView::~Mac_CheckerOnboardingView() = default;

QString Mac_CheckerOnboardingView::statusText() const
{
    return m_status->text();
}

void Mac_CheckerOnboardingView::enableAccessibility()
{
    // The flag m_trusted is not touched here: the page changes only once the monitor reports the
    // new status, so a switch that does not take effect leaves it waiting.
    Mac_AccessibilityPermissionMonitor::openAccessibilitySettings(m_bus);
    // Sent after the change on the same connection, so its answer already sees it.
    m_monitor.refresh();
}

void Mac_CheckerOnboardingView::showEvent(QShowEvent *event)
{
    // A page that already has access has nothing to wait for and starts no polling.
    if (!m_trusted)
        m_monitor.startPolling();
    QWidget::showEvent(event);
}

void Mac_CheckerOnboardingView::hideEvent(QHideEvent *event)
{
    // Closing the window hides the page, so this ends the polling then too. It also runs for a
    // page that never started any.
    m_monitor.stopPolling();
    QWidget::hideEvent(event);
}

void Mac_CheckerOnboardingView::paintEvent(QPaintEvent *)
{
    // The window's own surface, in the appearance the texts are drawn for.
    QPainter(this).fillRect(rect(), Palette::windowBackground().resolve(Appearance::of(this)));
}

void Mac_CheckerOnboardingView::showStatus()
{
    // Each part is set in both cases, so this may run any number of times and in either direction
    // without traces of the earlier state.
    if (m_trusted)
        m_header->setSymbol(QStringLiteral("checkmark.shield.fill"), Palette::accent());
    else
        m_header->setSymbol(QStringLiteral("shield.lefthalf.filled"), fixed(Palette::improveTint()));
    m_spinner->setVisible(!m_trusted);
    m_grantedIcon->setVisible(m_trusted);
    if (m_trusted) {
        m_status->setText(tr("Accessibility access granted"));
        m_status->setFont(Fonts::system(12, FontWeight::medium));
    } else {
        m_status->setText(tr("Waiting for accessibility to be turned on…"));
        m_status->setFont(Fonts::system(12));
    }
    AdaptivePalette::apply(m_status,
                           {{QPalette::WindowText, m_trusted ? Palette::accent() : Palette::textSecondary()}});
    // The label follows the same flag as the click handler, so the text and the action of the
    // button change together.
    m_button->setLabel(ButtonLabel().text(m_trusted ? tr("Done") : tr("Turn On Accessibility")));
}

} // namespace quillbox
