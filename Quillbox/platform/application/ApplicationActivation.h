#pragma once

#include <QObject>
#include <QPointer>

class QWindow;

namespace quillbox {

// The program's activation policy and activation. An accessory program lives in the tray only;
// a regular one has windows in the task bar. Linux has no per-program Dock entry, so the policy
// is recorded for those who ask; activation is real: windows are raised, restored from the
// minimised state and activated through the window manager (_NET_ACTIVE_WINDOW). GUI thread only.
class ApplicationActivation : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ApplicationActivation)
    Q_PROPERTY(Policy activationPolicy READ activationPolicy WRITE setActivationPolicy NOTIFY activationPolicyChanged)

public:
    enum class Policy { Regular, Accessory };
    Q_ENUM(Policy)

    explicit ApplicationActivation(QObject *parent = nullptr);
    ~ApplicationActivation() override;

    static ApplicationActivation &shared();

    // Accessory until set otherwise: the program starts in the tray.
    Policy activationPolicy() const;
    void setActivationPolicy(Policy policy);

    // Brings the program to the front even when another one is active: at the next event-loop turn,
    // unless one of its windows is active by then or was asked to be, it activates its most recently
    // active window that is shown, not minimised and an ordinary top-level window (not a tool window
    // or popup). Does nothing while it has none.
    void activateIgnoringOtherApps();
    // Restores a minimised window to its earlier state; others are left as they are.
    void deminiaturize(QWindow *window);
    // Raises the window and asks the window manager to make it the active window.
    void makeKeyAndOrderFront(QWindow *window);
    // Raises the window above the others, whether or not the program is active.
    void orderFrontRegardless(QWindow *window);

Q_SIGNALS:
    void activationPolicyChanged(quillbox::ApplicationActivation::Policy policy);

private:
    static bool isOrdinaryWindow(const QWindow *window);
    void remember(QWindow *window);
    void activateFrontWindow();
    // False where no X11 window manager can be asked directly.
    static bool requestActivationFromWindowManager(QWindow *window);

    Policy m_policy = Policy::Accessory;
    QPointer<QWindow> m_lastActive;
    quint64 m_windowActivations = 0;
};

} // namespace quillbox
