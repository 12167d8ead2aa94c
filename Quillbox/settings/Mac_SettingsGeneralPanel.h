#pragma once

#include "Quillbox/platform/loginitem/LoginItem.h"

#include <QWidget>

namespace quillbox {

class Mac_GlobalHotkeyService;
class Mac_SettingsHotkeysPanel;
class SettingsSwitch;

// The general settings: start at login, save short translations to the library at once, the
// manual update check, and the hot-key rows below them.
class Mac_SettingsGeneralPanel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_SettingsGeneralPanel)

public:
    static constexpr auto saveAfterSearchKey = "saveAfterSearch";

    struct Options {
        bool isSignedIn = false;
        LoginItem loginItem;
        // The shared hot-key service unless given.
        Mac_GlobalHotkeyService *hotkeys = nullptr;
    };

    explicit Mac_SettingsGeneralPanel(Options options, QWidget *parent = nullptr);

    bool isSignedIn() const;
    // The save switch can be changed only while someone is signed in.
    void setSignedIn(bool isSignedIn);

    bool launchAtLoginEnabled() const;
    // A refusal is dropped: the switch shows the entry as it is afterwards.
    void setLaunchAtLogin(bool enabled);
    void checkForUpdates();

    SettingsSwitch *launchAtLoginToggle() const;
    SettingsSwitch *saveAfterTranslationToggle() const;
    Mac_SettingsHotkeysPanel *hotkeysPanel() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showLaunchAtLogin();

    bool m_isSignedIn;
    LoginItem m_loginItem;
    SettingsSwitch *m_launchAtLogin;
    SettingsSwitch *m_saveAfterTranslation;
    Mac_SettingsHotkeysPanel *m_hotkeys;
};

} // namespace quillbox
