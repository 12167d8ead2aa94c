#pragma once

#include "Quillbox/settings/Mac_CheckerAppRulesView.h"
#include "Quillbox/settings/Mac_SettingsSection.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace quillbox {

class CloudAuth;
class Mac_CheckerAppRulesView;
class Mac_CheckerCustomRulesStore;
class Mac_CheckerIgnoreWordsStore;
class Mac_CheckerSettingsStore;
class Mac_SettingsRow;
class SettingsSwitch;

// The writing-assistant section of the settings window: for a signed-in user (as the word library
// sees the account) the chosen sub-page, general, custom rules or library; for anyone else the
// privacy notes and the sign-in prompt. It holds no data: the switch and the application rules
// are the settings store's.
class Mac_CheckerSettingsSection : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_CheckerSettingsSection)

public:
    struct Services {
        // The shared stores and authentication service unless given.
        Mac_CheckerSettingsStore *settings = nullptr;
        Mac_CheckerIgnoreWordsStore *library = nullptr;
        Mac_CheckerCustomRulesStore *rules = nullptr;
        CloudAuth *auth = nullptr;
        // Whether other applications can be read now; the accessibility bus's answer unless given.
        std::function<bool()> isProcessTrusted;
        // Whether the session is a Wayland one; the session's own answer unless given.
        std::function<bool()> isWaylandSession;
        // Opens the "CheckerOnboarding" window.
        std::function<void()> openOnboarding;
        Mac_CheckerAppRulesView::Options appRules;
    };

    Mac_CheckerSettingsSection(Mac_AssistantSection sub, Services services, QWidget *parent = nullptr);

    Mac_AssistantSection sub() const { return m_sub; }
    bool isTrusted() const { return m_isTrusted; }
    // Reads the permission again, as each appearance of the page does.
    void refreshTrust();
    void openOnboarding();

    // The page shown now: the signed-out notes, or the sub-page's own widget.
    QWidget *content() const { return m_content.data(); }
    bool showsSignInPrompt() const;
    // Of the general page; nullptr elsewhere.
    SettingsSwitch *enableToggle() const;
    // The rows of the general page that are shown now, by title, in order.
    QStringList generalRows() const;
    Mac_SettingsRow *accessibilityRow() const;
    // The "Apps" block's editor while it is shown; nullptr otherwise.
    Mac_CheckerAppRulesView *appRulesView() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showContent();
    // The page of the chosen sub-page, for a signed-in user.
    QWidget *subPage();
    QWidget *makeGeneralPage();
    void updateGeneralPage();

    Mac_AssistantSection m_sub;
    Services m_services;
    bool m_isTrusted;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    bool m_showsSignInPrompt = false;
    QPointer<SettingsSwitch> m_enableToggle;
    QPointer<Mac_SettingsRow> m_switchRow;
    QPointer<Mac_SettingsRow> m_accessibilityRow;
    QPointer<Mac_SettingsRow> m_waylandRow;
    QPointer<QWidget> m_appsBlock;
    QPointer<Mac_CheckerAppRulesView> m_appRules;
};

} // namespace quillbox
