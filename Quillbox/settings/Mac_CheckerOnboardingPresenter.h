#pragma once

#include <QObject>

#include <functional>

namespace quillbox {

class Mac_CheckerOnboardingCoordinator;

// Opens the accessibility onboarding window each time the checker raises the coordinator's
// request, and lowers the request again. It lives as long as the tray icon's owner that made it.
// GUI thread only.
class Mac_CheckerOnboardingPresenter : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_CheckerOnboardingPresenter)

public:
    // A request already raised is served at once.
    Mac_CheckerOnboardingPresenter(Mac_CheckerOnboardingCoordinator &coordinator, std::function<void()> openWindow,
                                   QObject *parent = nullptr);

    void presentIfRequested(bool shouldPresent);

private:
    Mac_CheckerOnboardingCoordinator &m_coordinator;
    std::function<void()> m_openWindow;
};

} // namespace quillbox
