/*
 * Exercises how an installation gets and keeps its identifier and how it obtains a cloud user. The
 * fixture stacks an in-memory keychain, a store over it and the identity over that store, so a
 * test can plant or read the stored item behind the identity's back, or make the keychain fail. A
 * second InstallationIdentity on the same store stands for a restart, because it begins with
 * nothing in memory. The account tests add a fake authentication service, and where sign-in is
 * delayed they start the calls, advance a manual clock and then await the results.
 */
#include "Quillbox/core/InstallationIdentity.h"

#include "Quillbox/core/KeychainStore.h"
#include "Quillbox/platform/cloud/CloudAuthError.h"
#include "Quillbox/platform/keychain/FileKeychain.h"
#include "support/CloudAwait.h"
#include "support/FakeCloudAuth.h"
#include "support/ManualClock.h"
#include "support/MemoryKeychain.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

using namespace quillbox;
using quillbox::test::awaitAuthFailure;
using quillbox::test::FakeCloudAuth;
using quillbox::test::MemoryKeychain;

namespace {

const QString account = QStringLiteral("installationId");

class InstallationIdentityTest : public testing::Test
{
protected:
    // Reads past the identity, so a check sees what the keychain holds and not what the identity
    // remembers.
    std::optional<QByteArray> stored() const { return store.read(account); }

    MemoryKeychain keychain;
    // Members are built in declaration order: the store takes the address of the keychain above
    // it, and the identity below takes the store.
    KeychainStore store{QString::fromLatin1(KeychainStore::sharedService),
                        QString::fromLatin1(KeychainStore::sharedAccessGroup), &keychain};
    InstallationIdentity identity{store};
};

bool isUpperCaseUuid(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return pattern.match(text).hasMatch();
}

TEST_F(InstallationIdentityTest, NewIdentifierIsStoredUnderTheProgramsItemAndReturnedAgain)
{
    const QString first = identity.installationId();

    EXPECT_TRUE(isUpperCaseUuid(first)) << first.toStdString();
    const auto items = keychain.items();
    // Aborts the test on a mismatch, because first() must not be called on an empty list.
    ASSERT_EQ(items.size(), 1);
    const auto &[key, value] = items.first();
    EXPECT_EQ(key,
              (Keychain::ItemKey{QStringLiteral("com.halvorenco.Brindlex"),
                                 QStringLiteral("K7P42QZR8N.com.halvorenco.Brindlex"), account}));
    EXPECT_EQ(value, first.toUtf8());
    EXPECT_EQ(identity.installationId(), first);
}

TEST_F(InstallationIdentityTest, StoredValuesThatCannotBeReadBackAreReplacedOthersKeptAsStored)
{
    struct Case {
        const char *name;
        QByteArray stored;
        bool replaced;
    };
    // The byte arrays carry explicit lengths. 0xff can't occur in UTF-8, and 0xc3 opens a two-byte
    // sequence that ends too early. The kept cases show that neither trimming nor a UUID check is
    // applied to a stored value.
    const Case cases[] = {
        {"empty", QByteArray(), true},
        {"not UTF-8", QByteArray("\xff\xfe\x41", 3), true},
        {"truncated UTF-8 sequence", QByteArray("AB\xc3", 3), true},
        {"surrounding blanks", QByteArray("  my-id \n"), false},
        {"any non-empty text", QByteArray("not-a-uuid"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same identity serves all the cases and each write replaces the last item, so the
        // expectations hold only if the identity looks at the store again instead of repeating its
        // previous answer.
        ASSERT_TRUE(store.write(c.stored, account));

        const QString result = identity.installationId();

        if (c.replaced) {
            EXPECT_TRUE(isUpperCaseUuid(result)) << result.toStdString();
            EXPECT_EQ(stored(), result.toUtf8());
        } else {
            EXPECT_EQ(result, QString::fromUtf8(c.stored));
            EXPECT_EQ(stored(), c.stored);
        }
    }
}

TEST_F(InstallationIdentityTest, RefusedStoreKeepsOneIdentifierForTheProcessAndStoresItLater)
{
    keychain.setRefusesWrites(true);

    const QString first = identity.installationId();
    const QString second = identity.installationId();

    EXPECT_TRUE(isUpperCaseUuid(first));
    EXPECT_EQ(second, first);
    // With nothing stored, the equal second answer must have come from memory.
    EXPECT_TRUE(keychain.items().isEmpty());

    keychain.setRefusesWrites(false);
    // This call returns the remembered identifier and also makes up for the refused write.
    EXPECT_EQ(identity.installationId(), first);
    EXPECT_EQ(stored(), first.toUtf8());
}

TEST_F(InstallationIdentityTest, IdentifierHiddenByAnUnusableKeychainIsNotMixedWithTheOneGivenMeanwhile)
{
    ASSERT_TRUE(store.write("STORED-ID", account));
    keychain.setUnusable(true);

    const QString meanwhile = identity.installationId();
    EXPECT_TRUE(isUpperCaseUuid(meanwhile));
    EXPECT_EQ(identity.installationId(), meanwhile);

    keychain.setUnusable(false);
    // The identifier already handed out wins over the stored one, which is readable again, and
    // must not overwrite it either.
    EXPECT_EQ(identity.installationId(), meanwhile) << "one run, one identifier";
    EXPECT_EQ(stored(), "STORED-ID") << "kept for the next launch";
    EXPECT_EQ(InstallationIdentity(store).installationId(), QStringLiteral("STORED-ID"));
}

TEST(InstallationIdentityFileTest, IdentifierSurvivesARestartThroughTheFallbackFile)
{
    FileKeychain file;
    KeychainStore store(QStringLiteral("service"), QStringLiteral("group"), &file);

    // Both identities are temporaries, so no memory links the two calls and equality has to come
    // through the file.
    const QString first = InstallationIdentity(store).installationId();
    const QString second = InstallationIdentity(store).installationId();

    EXPECT_EQ(second, first);
}

class AccountUserTest : public InstallationIdentityTest
{
protected:
    // Built after the inherited identity and not passed to it, so the identity can reach this
    // service only once a method is called.
    FakeCloudAuth auth;
};

TEST_F(AccountUserTest, SignedInUserIsGivenWithoutASignIn)
{
    const CloudUser user(QStringLiteral("uid-1"), QStringLiteral("a@example.com"), false);
    auth.setCurrentUser(user);

    EXPECT_EQ(QCoro::waitFor(identity.currentOrAnonymousUser()), user);
    EXPECT_EQ(auth.anonymousSignInCount(), 0);
}

TEST_F(AccountUserTest, WithoutAUserOneAnonymousSignInServesEveryConcurrentCaller)
{
    test::ManualClock scheduler;
    auth.setAnonymousSignInDelay(std::chrono::milliseconds(100));

    // QCoro tasks start running when called, so all ten requests are under way before the clock
    // moves.
    std::vector<QCoro::Task<CloudUser>> callers;
    for (int i = 0; i < 10; ++i)
        callers.push_back(identity.currentOrAnonymousUser());
    scheduler.advance(std::chrono::milliseconds(100));

    for (auto &caller : callers) {
        // A task can be moved but not copied, hence the std::move out of the vector.
        const CloudUser user = QCoro::waitFor(std::move(caller));
        EXPECT_TRUE(user.isAnonymous());
        EXPECT_EQ(std::optional(user), auth.currentUser());
    }
    EXPECT_EQ(auth.anonymousSignInCount(), 1);
    // Once signed in, nobody signs in again.
    QCoro::waitFor(identity.currentOrAnonymousUser());
    EXPECT_EQ(auth.anonymousSignInCount(), 1);
}

TEST_F(AccountUserTest, FailedAnonymousSignInReachesEveryCallerUnchanged)
{
    test::ManualClock scheduler;
    auth.setAnonymousSignInDelay(std::chrono::milliseconds(10));
    auth.failNextAnonymousSignIn(QStringLiteral("network down"));

    auto first = identity.currentOrAnonymousUser();
    auto second = identity.currentOrAnonymousUser();
    scheduler.advance(std::chrono::milliseconds(10));

    EXPECT_EQ(awaitAuthFailure(std::move(first)), QStringLiteral("network down"));
    EXPECT_EQ(awaitAuthFailure(std::move(second)), QStringLiteral("network down"));
    // Failed attempts count too: 1 means the second caller shared the first one's failure instead
    // of signing in itself.
    EXPECT_EQ(auth.anonymousSignInCount(), 1);
    EXPECT_FALSE(auth.currentUser());
    // The next call tries again.
    auth.setAnonymousSignInDelay(std::chrono::milliseconds(0));
    // The failure was set for one sign-in and must not be remembered, so this call makes a second
    // attempt, which succeeds.
    EXPECT_TRUE(QCoro::waitFor(identity.currentOrAnonymousUser()).isAnonymous());
    EXPECT_EQ(auth.anonymousSignInCount(), 2);
}

} // namespace
