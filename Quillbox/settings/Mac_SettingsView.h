#pragma once

#include "Quillbox/settings/Mac_CheckerSettingsSection.h"
#include "Quillbox/settings/Mac_SettingsSection.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace quillbox {

class AuthenticationViewModel;
class Mac_GlobalHotkeyService;
class Mac_SettingsSidebar;

// The content of the settings window: the title bar across the top, the sidebar on the left and,
// to its right, the scrolling panel of the selected section. It owns the navigation state, which
// starts at General each time, and the window's sign-in view model.
class Mac_SettingsView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_SettingsView)

public:
    struct Options {
        // The window's minimum content size.
        QSize contentSize{720, 560};
        int titleBarHeight = 36;
        // The shared hot-key service unless given.
        Mac_GlobalHotkeyService *hotkeys = nullptr;
        // What the writing-assistant section works with; the shared stores unless given.
        Mac_CheckerSettingsSection::Services checker;
    };

    explicit Mac_SettingsView(Options options, QWidget *parent = nullptr);
    ~Mac_SettingsView() override;

    Mac_SettingsSection section() const;
    Mac_AssistantSection writingSub() const;
    bool isSignedIn() const;
    // The information dictionary's short version string, or "1.0".
    static QString appVersion();

    AuthenticationViewModel &authViewModel() const;
    Mac_SettingsSidebar *sidebar() const;
    // The panel shown for the current section.
    QWidget *selectedPanel() const;
    // Closes the window that shows this view.
    void closeWindow();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void select(Mac_SettingsSection section, Mac_AssistantSection writingSub);
    void showSelectedPanel();

    Options m_options;
    AuthenticationViewModel *m_authViewModel;
    Mac_SettingsSection m_section = Mac_SettingsSection::general;
    Mac_AssistantSection m_writingSub = Mac_AssistantSection::general;
    Mac_SettingsSidebar *m_sidebar;
    QScrollArea *m_scrollArea;
    QPointer<QWidget> m_panel;
};

} // namespace quillbox
