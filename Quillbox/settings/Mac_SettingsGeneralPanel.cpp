/*
 * Fills the general settings page and keeps its two switches in step with what they stand for. The
 * login switch mirrors the login item: it is read on construction, on each show event and after
 * each attempt to change it. The save switch is read from the user defaults once, on construction,
 * and then writes each change back. Signing in or out only enables or disables it.
 */
#include "Quillbox/settings/Mac_SettingsGeneralPanel.h"

#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/settings/Mac_SettingsHotkeysPanel.h"
#include "Quillbox/settings/Mac_SettingsRow.h"
#include "Quillbox/settings/Mac_SettingsSectionLabel.h"
#include "Quillbox/settings/Mac_UpdaterController.h"
#include "Quillbox/settings/SettingsSwitch.h"
#include "Quillbox/settings/SettingsSymbol.h"

#include <QVBoxLayout>

namespace quillbox {

namespace {

// Used here just to word the subtitle: "no more than 4 words in sentence".
constexpr int saveWordLimit = 4;
} // namespace

Mac_SettingsGeneralPanel::Mac_SettingsGeneralPanel(Options options, QWidget *parent)
    : QWidget(parent)
    , m_isSignedIn(options.isSignedIn)
    , m_loginItem(std::move(options.loginItem))
    , m_launchAtLogin(new SettingsSwitch(tr("Launch at login")))
    , m_saveAfterTranslation(new SettingsSwitch(tr("Immediately save after translation")))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new Mac_SettingsSectionLabel(tr("Application"), nullptr, this));
    layout->addWidget(new Mac_SettingsRow({.title = tr("Launch at login"), .trailing = m_launchAtLogin}, this));
    layout->addWidget(new Mac_SettingsRow({.title = tr("Immediately save after translation"),
                                           .subtitle = tr("no more than %1 words in sentence").arg(saveWordLimit),
                                           .trailing = m_saveAfterTranslation},
                                          this));
    auto *updates
        = new Mac_SettingsRow({.title = tr("Check for Updates…"),
                               .hasAction = true,
                               .trailing = new SettingsSymbol(QStringLiteral("arrow.triangle.2.circlepath"), 12)},
                              this);
    connect(updates, &Mac_SettingsRow::triggered, this, &Mac_SettingsGeneralPanel::checkForUpdates);
    layout->addWidget(updates);
    // May be handed a null service, which Options allows.
    m_hotkeys = new Mac_SettingsHotkeysPanel(options.hotkeys, this);
    layout->addWidget(m_hotkeys);

    showLaunchAtLogin();
    // clicked is emitted for the user's clicks but not by setChecked(), so showLaunchAtLogin() can
    // set the switch without changing the login item again.
    connect(m_launchAtLogin, &QAbstractButton::clicked, this, &Mac_SettingsGeneralPanel::setLaunchAtLogin);

    // toggled, unlike clicked, also follows setChecked(), so the stored value is set before the
    // connection and is not written back.
    m_saveAfterTranslation->setChecked(UserDefaults::standard().boolValue(QString::fromLatin1(saveAfterSearchKey)));
    m_saveAfterTranslation->setEnabled(m_isSignedIn);
    connect(m_saveAfterTranslation, &QAbstractButton::toggled, this,
            [](bool on) { UserDefaults::standard().setValue(QString::fromLatin1(saveAfterSearchKey), on); });
}

bool Mac_SettingsGeneralPanel::isSignedIn() const
{
    return m_isSignedIn;
}

// The stored choice and the switch's position are kept; a signed-out user sees the setting but
// cannot change it.
void Mac_SettingsGeneralPanel::setSignedIn(bool isSignedIn)
{
    m_isSignedIn = isSignedIn;
    m_saveAfterTranslation->setEnabled(isSignedIn);
}

bool Mac_SettingsGeneralPanel::launchAtLoginEnabled() const
{
    return m_loginItem.isEnabled();
}

// The item is read back instead of trusting the request. If switching on is refused, isEnabled()
// is still false and the switch returns to off.
void Mac_SettingsGeneralPanel::setLaunchAtLogin(bool enabled)
{
    m_loginItem.setEnabled(enabled);
    showLaunchAtLogin();
}

void Mac_SettingsGeneralPanel::checkForUpdates()
{
    Mac_UpdaterController::shared().checkForUpdates(this);
}

SettingsSwitch *Mac_SettingsGeneralPanel::launchAtLoginToggle() const
{
    return m_launchAtLogin;
}

SettingsSwitch *Mac_SettingsGeneralPanel::saveAfterTranslationToggle() const
{
    return m_saveAfterTranslation;
}

Mac_SettingsHotkeysPanel *Mac_SettingsGeneralPanel::hotkeysPanel() const
{
    return m_hotkeys;
}

void Mac_SettingsGeneralPanel::showEvent(QShowEvent *event)
{
    // The entry is the desktop's record: another tool may have changed it.
    showLaunchAtLogin();
    QWidget::showEvent(event);
}

// The one place that sets this switch from the item, so it shows the item's state and not the last
// click.
void Mac_SettingsGeneralPanel::showLaunchAtLogin()
{
    m_launchAtLogin->setChecked(m_loginItem.isEnabled());
}

} // namespace quillbox
