/*
 * Turns the coordinator's flag into a call that opens the window: the flag is read once at
 * construction and then followed by signal, and it is set back after each opening so that the next
 * request is a change again.
 */
#include "Quillbox/settings/Mac_CheckerOnboardingPresenter.h"

#include "Quillbox/checker/model/Mac_CheckerOnboardingCoordinator.h"

namespace quillbox {

Mac_CheckerOnboardingPresenter::Mac_CheckerOnboardingPresenter(Mac_CheckerOnboardingCoordinator &coordinator,
                                                               std::function<void()> openWindow, QObject *parent)
    : QObject(parent)
    , m_coordinator(coordinator)
    , m_openWindow(std::move(openWindow))
{
    connect(&m_coordinator, &Mac_CheckerOnboardingCoordinator::shouldPresentChanged, this,
            &Mac_CheckerOnboardingPresenter::presentIfRequested);
    // Read after connecting, since the signal reports only changes.
    presentIfRequested(m_coordinator.shouldPresent());
}

void Mac_CheckerOnboardingPresenter::presentIfRequested(bool shouldPresent)
{
    if (!shouldPresent)
        return;
    m_openWindow();
    // The false this publishes comes back here and is ignored.
    m_coordinator.setShouldPresent(false);
}

} // namespace quillbox
