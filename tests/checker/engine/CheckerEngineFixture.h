#pragma once

#include "CheckerStoreFixture.h"

#include "Quillbox/checker/engine/Mac_CheckerCustomRulesStore.h"
#include "Quillbox/checker/engine/Mac_CheckerEngine.h"
#include "Quillbox/checker/engine/Mac_CheckerIgnoreWordsStore.h"
#include "Quillbox/checker/engine/Mac_CheckerOnboardingCoordinator.h"
#include "Quillbox/checker/engine/Mac_CheckerSessionDismissStore.h"
#include "Quillbox/checker/engine/Mac_CheckerSettingsStore.h"
#include "Quillbox/platform/defaults/UserDefaults.h"

#include <memory>

namespace quillbox::test {

// The engine's stores over the embedded cloud, with "alice" signed in and default settings.
class CheckerEngineFixture : public CheckerStoreCloud
{
protected:
    CheckerEngineFixture()
        : CheckerStoreCloud(CloudBackendKind::Embedded)
    {
        for (const char *key : {Mac_CheckerSettingsStore::enabledKey, Mac_CheckerSettingsStore::modeKey,
                                Mac_CheckerSettingsStore::selectedAppsKey})
            UserDefaults::standard().remove(QString::fromLatin1(key));
        settings = std::make_unique<Mac_CheckerSettingsStore>(auth, documents, UserDefaults::standard());
        rules = std::make_unique<Mac_CheckerCustomRulesStore>(auth, documents);
        words = std::make_unique<Mac_CheckerIgnoreWordsStore>(auth, documents);
    }
    ~CheckerEngineFixture() override { UserDefaults::resetForTesting(); }

    Mac_CheckerEngine::Services services(CheckerDesktop &desktop, CheckerGateway &gateway)
    {
        return {desktop, gateway, auth, *settings, *rules, *words, dismissals, onboarding};
    }
    // The stores' first answers from the cloud, and the sample rules the account gets, are in: an
    // engine wired after this hears only the changes a test makes.
    bool awaitSettledStores()
    {
        return spinUntil(
            [&] { return settings->isSignedIn() && words->isSignedIn() && rules->userRules().size() == 2; },
            std::chrono::seconds(20));
    }

    Mac_CheckerSessionDismissStore dismissals;
    Mac_CheckerOnboardingCoordinator onboarding;
    std::unique_ptr<Mac_CheckerSettingsStore> settings;
    std::unique_ptr<Mac_CheckerCustomRulesStore> rules;
    std::unique_ptr<Mac_CheckerIgnoreWordsStore> words;
};

} // namespace quillbox::test
