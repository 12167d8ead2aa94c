#pragma once

#include "Quillbox/shell/Mac_RegularWindowID.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWindow>

#include <chrono>
#include <memory>

namespace quillbox {

class ApplicationActivation;

// Which regular windows are open and which window hosts each, the activation policy that
// follows from them, and bringing a window to the front once it has registered. The retries of a
// waiting request run on the shared scheduler. GUI thread only.
class RegularWindowRegistry
{
public:
    // Eleven attempts in all, the last 0.8 s after the request.
    static constexpr int frontRetries = 10;
    static constexpr std::chrono::milliseconds retryInterval{80};

    explicit RegularWindowRegistry(ApplicationActivation *activation = nullptr);

    static RegularWindowRegistry &shared();

    // Makes the program regular and active, and fronts the window as soon as it has registered.
    void bringRegularWindowToFront(Mac_RegularWindowID id);
    // Records the window that hosts the id (a missing one is ignored) and honours a waiting request.
    void registerRegularWindow(QWindow *window, Mac_RegularWindowID id);
    void regularWindowAppeared(Mac_RegularWindowID id);
    // Forgets the window and any waiting request for it.
    void regularWindowDisappeared(Mac_RegularWindowID id);

    // The front step: regular, active, restored, key and in front.
    void activateAndFront(QWindow *window);

    QSet<Mac_RegularWindowID> openRegularWindows() const;
    QSet<Mac_RegularWindowID> pendingFrontRequests() const;
    QWindow *registeredWindow(Mac_RegularWindowID id) const;

private:
    void attemptBringToFront(Mac_RegularWindowID id, int remaining);
    void updateActivationPolicy();

    ApplicationActivation *m_activation;
    QSet<Mac_RegularWindowID> m_openRegularWindows;
    // A window the toolkit destroys drops out by itself.
    QHash<Mac_RegularWindowID, QPointer<QWindow>> m_registeredWindows;
    QSet<Mac_RegularWindowID> m_pendingFrontRequests;
    // Retries still due when a registry goes do nothing.
    std::shared_ptr<int> m_alive = std::make_shared<int>();
};

// What every opener of a regular window calls right after showing it.
void bringRegularWindowToFront(Mac_RegularWindowID id);

} // namespace quillbox
