#pragma once

#include "CheckerStoreFixture.h"

#include "Quillbox/checker/model/Mac_CheckerCustomRulesStore.h"
#include "Quillbox/checker/model/Mac_CheckerEngine.h"
#include "Quillbox/checker/model/Mac_CheckerIgnoreWordsStore.h"
#include "Quillbox/checker/model/Mac_CheckerOnboardingCoordinator.h"
#include "Quillbox/checker/model/Mac_CheckerSessionDismissStore.h"
#include "Quillbox/checker/model/Mac_CheckerSettingsStore.h"
#include "Quillbox/platform/defaults/UserDefaults.h"

#include <memory>

namespace quillbox::test {

// The engine's stores over the embedded cloud, with an account signed in and default settings.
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
        const bool settled
            = spinUntil([&] { return settings->isSignedIn() && words->isSignedIn() && rules->userRules().size() == 2; },
                        std::chrono::seconds(20));
        if (!settled) {
            // What the stores and the database say of the signed-in account, to tell a lost answer from a
            // lost write.
            const QString uid = auth.currentUser() ? auth.currentUser()->uid() : QString();
            const CloudDocumentSnapshot user = awaitCloud(documents.getDocument(CloudUserArea::userDocument(uid)));
            const QList<CloudDocumentSnapshot> stored
                = awaitCloud(documents.getDocuments(Mac_CheckerCustomRulesStore::rulesCollection(uid))).documents;
            ADD_FAILURE() << "not settled: settings signed in " << settings->isSignedIn() << ", words signed in "
                          << words->isSignedIn() << ", rules listed " << rules->userRules().size() << ", stored "
                          << stored.size() << ", seeded flag "
                          << user.fields().contains(QString::fromLatin1(Mac_CheckerCustomRulesStore::seededField));
        }
        return settled;
    }

    Mac_CheckerSessionDismissStore dismissals;
    Mac_CheckerOnboardingCoordinator onboarding;
    std::unique_ptr<Mac_CheckerSettingsStore> settings;
    std::unique_ptr<Mac_CheckerCustomRulesStore> rules;
    std::unique_ptr<Mac_CheckerIgnoreWordsStore> words;
};

} // namespace quillbox::test
