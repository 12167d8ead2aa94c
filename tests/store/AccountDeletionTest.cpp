/*
 * Deletes a signed-in user's account against embedded stores kept in SQLite files, and checks what
 * remains. Success has to remove the user's documents and the account and end the session; a
 * failed step has to leave the account signed in so that the deletion can be tried again. The
 * fixture fills the areas of two users, and the tests count the documents left in them. A
 * fault-injecting wrapper around the same document store provides the failure.
 */
#include "Quillbox/store/AccountDeletion.h"

#include "Quillbox/platform/cloud/EmbeddedCloudAuth.h"
#include "Quillbox/platform/cloud/EmbeddedCloudDocuments.h"
#include "Quillbox/store/CloudUserArea.h"
#include "support/CloudAwait.h"
#include "support/FaultInjectingCloudDocuments.h"
#include "support/MemoryKeychain.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using namespace std::chrono_literals;
using Operation = test::FaultInjectingCloudDocuments::Operation;

// The embedded backends with a signed-in user whose area holds documents in every collection,
// next to another user's area.
class AccountDeletionTest : public testing::Test
{
protected:
    AccountDeletionTest()
    {
        CloudAuth::setShared(&auth);
        CloudDocuments::setShared(&documents);
        // Each user writes their own area, as the access rules ask; the deleted one stays signed in.
        for (const QString &owner : {otherUid, uid}) {
            QCoro::waitFor(auth.signInWithCustomToken(auth.issueCustomToken(owner, 10min)));
            for (const QString &name : AccountDeletion::userCollections()) {
                for (const QString &id : {QStringLiteral("a"), QStringLiteral("b")})
                    test::awaitCloud(documents.setMerge(CloudUserArea::collection(owner, name).document(id),
                                                        {{QStringLiteral("text"), CloudValue(id)}}));
            }
            // The user document sits outside the collections, so it is written apart from them and
            // adds one to the expected count.
            test::awaitCloud(documents.setMerge(CloudUserArea::userDocument(owner),
                                                {{QStringLiteral("checkerCustomRulesSeeded"), CloudValue(true)}}));
        }
    }
    ~AccountDeletionTest() override
    {
        // Both shared pointers are cleared while the backends they point to still exist.
        CloudDocuments::setShared(nullptr);
        CloudAuth::setShared(nullptr);
    }

    // The documents of the user's area that are left.
    int documentsOf(const QString &owner)
    {
        // The user document is fetched on its own because listing the collections does not include
        // it.
        int count = test::awaitCloud(documents.getDocument(CloudUserArea::userDocument(owner))).exists() ? 1 : 0;
        for (const QString &name : AccountDeletion::userCollections())
            count += test::awaitCloud(documents.getDocuments(CloudUserArea::collection(owner, name))).documents.size();
        return count;
    }

    // Runs the deletion through the given store and returns the description of its failure, or
    // nothing on success.
    std::optional<QString> deletionFailure(CloudDocuments &through)
    {
        const test::TaskOutcome<void> outcome = test::awaitTask(AccountDeletion::deleteSignedInUser(auth, through));
        if (const auto failure = test::errorAs<AccountDeletion::Failure>(outcome.error))
            return failure->description();
        // An error of another type would also return nothing and look like success, so it is
        // recorded as a test failure here.
        EXPECT_FALSE(outcome.error) << "the deletion failed otherwise";
        return std::nullopt;
    }

    // Signs the owner in; true when that made a new account.
    bool signInAs(const QString &owner)
    {
        return QCoro::waitFor(auth.signInWithCustomToken(auth.issueCustomToken(owner, 10min))).isNewUser;
    }

    const QString uid = QStringLiteral("user-42");
    const QString otherUid = QStringLiteral("user-7");
    // Documents a and b in each collection, plus the user document: five collections would give 2
    // * 5 + 1 = 11. Taking the size from the deletion's own list keeps the number right when a
    // collection is added.
    const int documentsPerUser = 2 * static_cast<int>(AccountDeletion::userCollections().size()) + 1;
    // Declared before the auth backend that receives its address, so it is destroyed after it.
    test::MemoryKeychain keychain;
    EmbeddedCloudAuth auth{test::TestEnvironment::root() + QStringLiteral("/deletion-auth.sqlite"), &keychain};
    EmbeddedCloudDocuments documents{test::TestEnvironment::root() + QStringLiteral("/deletion-documents.sqlite")};
};

TEST_F(AccountDeletionTest, DeletesEveryDocumentOfTheUserAndTheAccountThenSignsOut)
{
    // Shows that the area was filled, without which a count of zero later would prove nothing.
    ASSERT_EQ(documentsOf(uid), documentsPerUser);

    EXPECT_EQ(deletionFailure(documents), std::nullopt);

    EXPECT_FALSE(auth.currentUser());
    EXPECT_TRUE(signInAs(uid)) << "the account is gone: the uid signs in as a new account";
    EXPECT_EQ(documentsOf(uid), 0);
    // The session ended with the deletion and was then opened for the first user, so the other
    // owner signs in before their area is counted.
    signInAs(otherUid);
    EXPECT_EQ(documentsOf(otherUid), documentsPerUser) << "another user's area is untouched";
}

TEST_F(AccountDeletionTest, AFailedStepKeepsTheUserSignedInAndSaysWhatFailed)
{
    test::FaultInjectingCloudDocuments faulty(documents);
    // The 3 is the number of deletes that succeed before one fails, as the remaining count of
    // documentsPerUser - 3 shows.
    faulty.failNext(Operation::DeleteDocument, 3);

    const std::optional<QString> failure = deletionFailure(faulty);

    ASSERT_TRUE(failure);
    // The message names the collection where the deletion stopped and passes on the store's own
    // reason.
    EXPECT_EQ(*failure, QStringLiteral("Your data (words) could not be deleted: The service is unavailable."));
    EXPECT_EQ(auth.currentUser()->uid(), uid);
    EXPECT_EQ(documentsOf(uid), documentsPerUser - 3) << "what was deleted before the failure stays deleted";
    // Signing out and in again tells whether the account exists, since a deleted one would come
    // back as new. It also leaves the user signed in for the second try.
    auth.signOut();
    EXPECT_FALSE(signInAs(uid)) << "the account is still there";

    // Tried again, the deletion finishes.
    EXPECT_EQ(deletionFailure(documents), std::nullopt);
    EXPECT_TRUE(signInAs(uid));
    EXPECT_EQ(documentsOf(uid), 0);
}

TEST_F(AccountDeletionTest, NobodySignedInDeletesNothing)
{
    auth.signOut();
    EXPECT_EQ(deletionFailure(documents), QStringLiteral("Nobody is signed in."));
    // Signs the user back in before counting, to show that the refused deletion left the area
    // complete.
    signInAs(uid);
    EXPECT_EQ(documentsOf(uid), documentsPerUser);
}

} // namespace
} // namespace quillbox
