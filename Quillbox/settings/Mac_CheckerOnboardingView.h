#pragma once

#include "Quillbox/platform/accessibility/Mac_AccessibilityPermissionMonitor.h"

#include <QDBusConnection>
#include <QWidget>

#include <optional>

class QLabel;

namespace quillbox {

class ActivitySpinner;
class SettingsSymbol;
class StyledButton;

// The content of the "CheckerOnboarding" window: why the checker needs the session's accessibility
// and what it never reads, and a button that turns accessibility on only when the user presses it.
// It follows the flag with a monitor of its own while it is shown and then offers Done, which
// closes the window; applications started before must be restarted to be checked.
class Mac_CheckerOnboardingView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_CheckerOnboardingView)

public:
    struct Options {
        // The session bus unless given.
        std::optional<QDBusConnection> bus;
        // Asked of the bus unless given.
        std::optional<bool> initiallyTrusted;
    };

    explicit Mac_CheckerOnboardingView(Options options, QWidget *parent = nullptr);
    ~Mac_CheckerOnboardingView() override;

    bool isTrusted() const { return m_trusted; }
    Mac_AccessibilityPermissionMonitor &monitor() { return m_monitor; }
    // "Turn On Accessibility", then "Done".
    StyledButton *button() const { return m_button; }
    QString statusText() const;

    // Turns the session's accessibility on and asks again at once.
    void enableAccessibility();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showStatus();

    QDBusConnection m_bus;
    Mac_AccessibilityPermissionMonitor m_monitor;
    bool m_trusted;
    SettingsSymbol *m_header;
    ActivitySpinner *m_spinner;
    SettingsSymbol *m_grantedIcon;
    QLabel *m_status;
    StyledButton *m_button;
};

} // namespace quillbox
