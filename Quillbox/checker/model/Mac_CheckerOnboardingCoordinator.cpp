/*
 * Holds one flag and announces each assignment of it, through an instance shared by the whole
 * program.
 */
#include "Quillbox/checker/model/Mac_CheckerOnboardingCoordinator.h"

#include <QCoreApplication>

namespace quillbox {

Mac_CheckerOnboardingCoordinator::Mac_CheckerOnboardingCoordinator(QObject *parent)
    : QObject(parent)
{
}

Mac_CheckerOnboardingCoordinator::~Mac_CheckerOnboardingCoordinator() = default;

Mac_CheckerOnboardingCoordinator &Mac_CheckerOnboardingCoordinator::shared()
{
    static auto *const coordinator = new Mac_CheckerOnboardingCoordinator(QCoreApplication::instance());
    return *coordinator;
}

void Mac_CheckerOnboardingCoordinator::setShouldPresent(bool shouldPresent)
{
    // Stored before the signal, so a slot that reads the flag back gets the value just announced.
    m_shouldPresent = shouldPresent;
    Q_EMIT shouldPresentChanged(shouldPresent);
}

} // namespace quillbox
