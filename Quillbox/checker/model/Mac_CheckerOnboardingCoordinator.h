#pragma once

#include <QObject>

namespace quillbox {

// The request for the accessibility onboarding window: the checker engine raises it when it starts
// without the permission, whoever opens the window lowers it again. GUI thread only.
class Mac_CheckerOnboardingCoordinator : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_CheckerOnboardingCoordinator)
    Q_PROPERTY(bool shouldPresent READ shouldPresent WRITE setShouldPresent NOTIFY shouldPresentChanged)

public:
    explicit Mac_CheckerOnboardingCoordinator(QObject *parent = nullptr);
    ~Mac_CheckerOnboardingCoordinator() override;

    static Mac_CheckerOnboardingCoordinator &shared();

    bool shouldPresent() const { return m_shouldPresent; }
    // Publishes every assignment, a repeated true included: each raise asks for the window again.
    void setShouldPresent(bool shouldPresent);

Q_SIGNALS:
    void shouldPresentChanged(bool shouldPresent);

private:
    bool m_shouldPresent = false;
};

} // namespace quillbox
