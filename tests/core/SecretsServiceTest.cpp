/*
 * Drives SecretsService against an embedded document store behind a layer that counts reads and
 * can make one fail. The fixture signs a user in, writes settings documents straight into the
 * store and asks the service through blocking calls, so the read count tells whether an answer
 * came from the cache or from the store. A found value is cached; an absent one is not.
 */
#include "Quillbox/core/SecretsService.h"
#include "Quillbox/platform/cloud/EmbeddedCloudDocuments.h"
#include "support/FakeCloudAuth.h"
#include "support/FaultInjectingCloudDocuments.h"
#include "support/TestEnvironment.h"

#include <QCoroTask>

#include <gtest/gtest.h>

using namespace quillbox;
using quillbox::test::FaultInjectingCloudDocuments;

namespace {

const QString keyName = QStringLiteral("MSFT_API_KEY");

class SecretsServiceTest : public ::testing::Test
{
protected:
    SecretsServiceTest() { auth.setCurrentUser(CloudUser(QStringLiteral("alice"), std::nullopt, true)); }

    void provision(const QString &documentId, const CloudFields &fields)
    {
        // The write goes to the inner store, past the counting layer, and waitFor returns only
        // once it has finished, so the next read sees it.
        QCoro::waitFor(
            documents.setMergeAsAdministrator(CloudDocuments::collection("settings").document(documentId), fields));
    }
    std::optional<QString> secret(const QString &name = keyName) { return QCoro::waitFor(service.secret(name)); }
    int reads() const { return faults.callCount(FaultInjectingCloudDocuments::Operation::GetDocuments); }

    test::FakeCloudAuth auth;
    EmbeddedCloudDocuments documents;
    // Wraps the store declared just above, so the two must keep this order: documents is built
    // first and destroyed last.
    FaultInjectingCloudDocuments faults{documents};
    SecretsService service;
};

TEST_F(SecretsServiceTest, AFoundKeyIsCachedAndServesLaterCallsWithoutARead)
{
    provision(QStringLiteral("keys"), {{keyName, "secret-value"}});
    EXPECT_EQ(secret(), QStringLiteral("secret-value"));
    EXPECT_EQ(reads(), 1);
    // A different value in the store makes the cache visible: a second read would return the new
    // text and raise the count to 2.
    provision(QStringLiteral("keys"), {{keyName, "changed-in-the-cloud"}});
    EXPECT_EQ(secret(), QStringLiteral("secret-value"));
    EXPECT_EQ(reads(), 1);
    EXPECT_EQ(service.cachedSecret(keyName), QStringLiteral("secret-value"));
}

TEST_F(SecretsServiceTest, AbsentKeysAreNeverCachedSoEveryCallReadsAgain)
{
    struct Case {
        const char *name;
        QList<std::pair<QString, CloudFields>> settings;
    };
    const Case cases[] = {
        {"empty collection", {}},
        {"field of another type", {{QStringLiteral("keys"), {{keyName, 42}}}}},
        // Documents come in id order: only the first one counts.
        {"key only in the second document",
         {{QStringLiteral("a-first"), {{QStringLiteral("OTHER"), "x"}}},
          {QStringLiteral("b-second"), {{keyName, "v"}}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a database file named after it, so documents of one case cannot turn up in
        // the next.
        EmbeddedCloudDocuments fresh(test::TestEnvironment::root() + QStringLiteral("/") + QString::fromLatin1(c.name)
                                     + QStringLiteral(".sqlite"));
        FaultInjectingCloudDocuments counted(fresh);
        for (const auto &[id, fields] : c.settings)
            QCoro::waitFor(fresh.setMergeAsAdministrator(CloudDocuments::collection("settings").document(id), fields));
        SecretsService local;
        EXPECT_FALSE(QCoro::waitFor(local.secret(keyName)));
        EXPECT_FALSE(QCoro::waitFor(local.secret(keyName)));
        // Two calls must make two reads. Had the first absence been cached, the count would stop
        // at 1.
        EXPECT_EQ(counted.callCount(FaultInjectingCloudDocuments::Operation::GetDocuments), 2);
    }
    // The layers made in the loop are gone by now, so the shared store is pointed back at the
    // fixture's layer.
    CloudDocuments::setShared(&faults);
}

TEST_F(SecretsServiceTest, AKeyFoundAbsentRemovesItsCachedEntryAndAFailedReadIsSilent)
{
    service.storeCachedSecret(keyName, QStringLiteral("old"));
    // Storing nullopt drops the "old" entry. If it stayed, the secret() call below would be
    // answered with "old".
    service.storeCachedSecret(keyName, std::nullopt);
    provision(QStringLiteral("keys"), {{QStringLiteral("OTHER"), "x"}});
    EXPECT_FALSE(secret());
    EXPECT_FALSE(service.cachedSecret(keyName));

    // The failure hits one read only. The first call gives nothing although the key is there, and
    // since that is not cached, the second call reads again and finds "v".
    faults.failNext(FaultInjectingCloudDocuments::Operation::GetDocuments);
    provision(QStringLiteral("keys"), {{keyName, "v"}});
    EXPECT_FALSE(secret());
    EXPECT_EQ(secret(), QStringLiteral("v"));
}

} // namespace
