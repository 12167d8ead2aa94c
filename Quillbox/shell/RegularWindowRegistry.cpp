/*
 * Keeps the open windows by id and derives the activation policy from them. Appearing and
 * disappearing change the open set and recompute the policy. A front request is noted as pending
 * and served either by the window's registration or by a timed attempt that finds it registered;
 * disappearing clears the registration and the pending entry together.
 */
#include "Quillbox/shell/RegularWindowRegistry.h"

#include "Quillbox/platform/application/ApplicationActivation.h"
#include "Quillbox/platform/concurrency/Scheduler.h"

namespace quillbox {

RegularWindowRegistry::RegularWindowRegistry(ApplicationActivation *activation)
    : m_activation(activation ? activation : &ApplicationActivation::shared())
{
}

RegularWindowRegistry &RegularWindowRegistry::shared()
{
    static RegularWindowRegistry registry;
    return registry;
}

void RegularWindowRegistry::activateAndFront(QWindow *window)
{
    // The policy is set first, so that the program is already regular when it is activated and its
    // window ordered.
    m_activation->setActivationPolicy(ApplicationActivation::Policy::Regular);
    m_activation->activateIgnoringOtherApps();
    m_activation->deminiaturize(window);
    m_activation->makeKeyAndOrderFront(window);
    m_activation->orderFrontRegardless(window);
}

void RegularWindowRegistry::updateActivationPolicy()
{
    // On macOS an accessory application has no Dock icon and no menu bar, so this applies only
    // once the last regular window is gone.
    if (m_openRegularWindows.isEmpty()) {
        m_activation->setActivationPolicy(ApplicationActivation::Policy::Accessory);
        return;
    }
    m_activation->setActivationPolicy(ApplicationActivation::Policy::Regular);
    m_activation->activateIgnoringOtherApps();
}

void RegularWindowRegistry::regularWindowAppeared(Mac_RegularWindowID id)
{
    // The set holds an id once however often it is reported, so one disappearance is enough to
    // remove it.
    m_openRegularWindows.insert(id);
    updateActivationPolicy();
}

void RegularWindowRegistry::regularWindowDisappeared(Mac_RegularWindowID id)
{
    m_openRegularWindows.remove(id);
    m_registeredWindows.remove(id);
    m_pendingFrontRequests.remove(id);
    updateActivationPolicy();
}

void RegularWindowRegistry::registerRegularWindow(QWindow *window, Mac_RegularWindowID id)
{
    if (!window)
        return;
    m_registeredWindows.insert(id, window);
    // remove() returns true only when the id was waiting, so a registration without a request
    // fronts nothing here.
    if (m_pendingFrontRequests.remove(id))
        activateAndFront(window);
}

void RegularWindowRegistry::bringRegularWindowToFront(Mac_RegularWindowID id)
{
    m_activation->setActivationPolicy(ApplicationActivation::Policy::Regular);
    m_activation->activateIgnoringOtherApps();
    // Noted before the first attempt, because that attempt takes the entry out again when the
    // window is already registered.
    m_pendingFrontRequests.insert(id);
    attemptBringToFront(id, frontRetries);
}

void RegularWindowRegistry::attemptBringToFront(Mac_RegularWindowID id, int remaining)
{
    if (QWindow *window = registeredWindow(id)) {
        m_pendingFrontRequests.remove(id);
        activateAndFront(window);
        return;
    }
    // The count starts at 10 and drops by one per retry; the attempt that gets 0 gives up.
    // Dropping the entry keeps a window that registers much later from jumping to the front.
    if (remaining < 1) {
        m_pendingFrontRequests.remove(id);
        return;
    }
    // The token is tested before the captured this is used, since that pointer dangles once the
    // registry is destroyed.
    Scheduler::shared().schedule(retryInterval, [this, alive = std::weak_ptr<int>(m_alive), id, remaining]() {
        if (!alive.expired())
            attemptBringToFront(id, remaining - 1);
    });
}

QSet<Mac_RegularWindowID> RegularWindowRegistry::openRegularWindows() const
{
    return m_openRegularWindows;
}

QSet<Mac_RegularWindowID> RegularWindowRegistry::pendingFrontRequests() const
{
    return m_pendingFrontRequests;
}

QWindow *RegularWindowRegistry::registeredWindow(Mac_RegularWindowID id) const
{
    // An unknown id yields an empty QPointer, so the result is null both for a window never
    // registered and for one since destroyed.
    return m_registeredWindows.value(id).data();
}

void bringRegularWindowToFront(Mac_RegularWindowID id)
{
    RegularWindowRegistry::shared().bringRegularWindowToFront(id);
}

} // namespace quillbox
