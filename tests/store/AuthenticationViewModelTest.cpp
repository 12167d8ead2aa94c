/*
 * Drives the authentication view model against a fake cloud sign-in service and checks the user it
 * publishes, its sign-out sequence and the Apple credential check it makes on creation. The fake
 * in the fixture holds the current user; tests set it and then look at the view model, the
 * recorded notifications and the error reports. Some results arrive through the event loop, so
 * tests spin before they check them.
 */
#include "Quillbox/store/AuthenticationViewModel.h"

#include "Quillbox/platform/authservices/AppleIDProvider.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/platform/persistence/StoreContext.h"
#include "Quillbox/store/AppEventsService.h"
#include "Quillbox/store/CoreDataController.h"
#include "Quillbox/store/RecentWord.h"
#include "Quillbox/store/SessionService.h"
#include "support/FakeCloudAuth.h"
#include "support/NotificationRecorder.h"
#include "support/RecordingErrorReporter.h"
#include "support/SpinUntil.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

using CredentialState = AppleIDProvider::CredentialState;

// Answers every credential query with one state, or with a failure.
class ScriptedAppleIDProvider : public AppleIDProvider
{
public:
    explicit ScriptedAppleIDProvider(std::optional<CredentialState> answer)
        : m_answer(answer)
    {
        // A view model created while this object lives sends its queries here, so the provider has
        // to be declared before the view model.
        setShared(this);
    }
    // Withdraws the pointer set by the constructor, which would otherwise dangle.
    ~ScriptedAppleIDProvider() override { setShared(nullptr); }

    QCoro::Task<std::optional<CredentialState>> credentialState(QString userID) override
    {
        queried.append(userID);
        co_return m_answer;
    }

    QStringList queried;

private:
    std::optional<CredentialState> m_answer;
};

// The Apple entry comes second, so code that simply took the first entry would query p-1 instead
// of apple-sub-1.
const CloudUser appleUser(QStringLiteral("uid-apple"), QStringLiteral("apple@example.com"), false,
                          {{QStringLiteral("password"), QStringLiteral("p-1")},
                           {QStringLiteral("apple.com"), QStringLiteral("apple-sub-1")}});

class AuthenticationViewModelTest : public ::testing::Test
{
protected:
    static int localRecentWords()
    {
        return static_cast<int>(CoreDataController::viewContext().fetch<RecentWord>(FetchRequest()).objects.size());
    }
    // save() returns an optional error, so false means success. A failed ASSERT leaves this helper
    // but not the test that called it.
    static void addLocalRecentWord()
    {
        RecentWord word;
        CoreDataController::viewContext().insert(word);
        word.sourceWord = QStringLiteral("hello");
        CoreDataController::viewContext().update(word);
        ASSERT_FALSE(CoreDataController::viewContext().save());
    }

    // As fixture members, both exist before a test body creates its view model and outlive it.
    test::FakeCloudAuth auth;
    test::RecordingErrorReporter reporter;
};

} // namespace

TEST_F(AuthenticationViewModelTest, PublishesTheReportedUserAndShowsOnlyARealAccountsEmail)
{
    struct Case {
        const char *name;
        std::optional<CloudUser> user;
        QString displayName;
        bool identified;
    };
    const Case cases[] = {
        {"account with e-mail", CloudUser("u1", QStringLiteral("u1@example.com"), false), "u1@example.com", true},
        {"account without e-mail", CloudUser("u2", std::nullopt, false), "", true},
        {"anonymous account", CloudUser("u3", QStringLiteral("u3@example.com"), true), "", false},
        {"signed out", std::nullopt, "", false},
    };
    AuthenticationViewModel viewModel;
    QSignalSpy userChanged(&viewModel, &AuthenticationViewModel::userChanged);
    ASSERT_TRUE(viewModel.authStateHandler());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::NotificationRecorder recorder;
        // The spy counts on from row to row, so the row compares with the count taken just before
        // its own change.
        const int changes = userChanged.count();
        // Checked right after the call without spinning: a later change of user has to reach the
        // view model synchronously, unlike the first report after creation.
        auth.setCurrentUser(c.user);
        EXPECT_EQ(viewModel.user(), c.user);
        EXPECT_EQ(viewModel.displayName(), c.displayName);
        EXPECT_EQ(userChanged.count(), changes + 1);
        // Being anonymous decides here, not the e-mail: u2 has no address and is still announced,
        // while u3 has one and is not.
        EXPECT_EQ(recorder.names(), c.identified ? QStringList{AppEventsService::identifyNotification} : QStringList());
    }
}

TEST_F(AuthenticationViewModelTest, TheListenerReportsTheCurrentUserRightAfterCreation)
{
    auth.setCurrentUser(CloudUser("u1", QStringLiteral("u1@example.com"), false));
    AuthenticationViewModel viewModel;
    // The first report must not arrive inside the constructor; the user appears once the event
    // loop has run.
    EXPECT_FALSE(viewModel.user());
    ASSERT_TRUE(test::spinUntil([&] { return viewModel.user().has_value(); }));
    EXPECT_EQ(viewModel.displayName(), "u1@example.com");
}

TEST_F(AuthenticationViewModelTest, SignOutAnnouncesWipesForgetsTheAccountThenLeavesTheService)
{
    struct Case {
        const char *name;
        bool serviceFails;
    };
    const Case cases[] = {{"service signs out", false}, {"service fails", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reporter.clear();
        auth.setCurrentUser(CloudUser("u1", QStringLiteral("u1@example.com"), false));
        SessionService::setLastActiveUid(QStringLiteral("u1"));
        // The sign-out of the row before has wiped the store, so this makes exactly one word, the
        // number expected at the announcement.
        addLocalRecentWord();
        if (c.serviceFails)
            auth.failNextSignOut(QStringLiteral("The network is down."));
        AuthenticationViewModel viewModel;
        const int signOutsBefore = auth.signOutCount();

        // What the announcement finds: nothing done yet.
        int wordsAtAnnouncement = -1;
        QString uidAtAnnouncement;
        int signOutsAtAnnouncement = -1;
        // The callback runs while the notification is being posted and so captures the state at
        // that moment. The start values of -1 would remain if it never ran.
        test::NotificationRecorder recorder([&](const QString &) {
            wordsAtAnnouncement = localRecentWords();
            uidAtAnnouncement = SessionService::lastActiveUid();
            signOutsAtAnnouncement = auth.signOutCount();
        });
        viewModel.signOut();

        ASSERT_EQ(recorder.posted().size(), 1);
        EXPECT_EQ(recorder.posted().at(0).name, AppEventsService::logoutNotification);
        EXPECT_EQ(recorder.posted().at(0).object, &AppEventsService::shared());
        EXPECT_TRUE(recorder.posted().at(0).userInfo.isEmpty());
        EXPECT_EQ(wordsAtAnnouncement, 1);
        EXPECT_EQ(uidAtAnnouncement, "u1");
        EXPECT_EQ(signOutsAtAnnouncement, signOutsBefore);

        EXPECT_EQ(localRecentWords(), 0);
        // The key must still exist and hold an empty string; a removed key would not equal an
        // optional that has a value.
        EXPECT_EQ(UserDefaults::appGroupDefaults().string(QString::fromLatin1(SessionService::lastActiveUidKey)),
                  std::optional(QString()));
        EXPECT_EQ(auth.signOutCount(), signOutsBefore + 1);
        // A failing service keeps its user signed in, although the local words and the stored uid
        // are already gone by then. The failure shows up as one report.
        EXPECT_EQ(auth.currentUser().has_value(), c.serviceFails);
        EXPECT_EQ(reporter.reports().size(), c.serviceFails ? 1 : 0);
        if (c.serviceFails) {
            EXPECT_EQ(reporter.reports().at(0).message, "[\"Auth SignOut\", \"The network is down.\"]");
        }
    }
}

TEST_F(AuthenticationViewModelTest, ARevokedOrUnknownAppleCredentialSignsOutOnCreation)
{
    struct Case {
        const char *name;
        std::optional<CredentialState> state;
        bool signedOut;
    };
    // A definite revoked or not-found answer ends the session. A transferred credential or a
    // failed query, given as nullopt, leaves the user signed in.
    const Case cases[] = {
        {"revoked", CredentialState::Revoked, true},
        {"not found", CredentialState::NotFound, true},
        {"authorized", CredentialState::Authorized, false},
        {"transferred", CredentialState::Transferred, false},
        {"query failed", std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedAppleIDProvider provider(c.state);
        auth.setCurrentUser(appleUser);
        const int signOutsBefore = auth.signOutCount();
        AuthenticationViewModel viewModel;
        ASSERT_TRUE(test::spinUntil([&] { return !provider.queried.isEmpty(); }));
        // The wait above proves just that the question was asked. This extra turn lets the view
        // model act on the answer, and gives a wrong sign-out in the last three rows the chance to
        // show.
        test::spinOnce();
        EXPECT_EQ(provider.queried, QStringList{"apple-sub-1"});
        EXPECT_EQ(auth.signOutCount(), signOutsBefore + (c.signedOut ? 1 : 0));
        EXPECT_EQ(auth.currentUser().has_value(), !c.signedOut);
    }
}

TEST_F(AuthenticationViewModelTest, NoAppleQueryWithoutAUserOrAnAppleEntry)
{
    // Revoked is an answer that would sign the user out, so a query made by mistake would show in
    // both checks at the end.
    ScriptedAppleIDProvider provider(CredentialState::Revoked);
    {
        AuthenticationViewModel signedOut;
        auth.setCurrentUser(CloudUser("u1", QStringLiteral("u1@example.com"), false));
        AuthenticationViewModel withoutApple;
        // There is nothing to wait for when no query is expected, so two turns of the event loop
        // give a late one time to appear.
        test::spinOnce();
        test::spinOnce();
    }
    EXPECT_TRUE(provider.queried.isEmpty());
    EXPECT_EQ(auth.signOutCount(), 0);
}

TEST(AppleIDProviderLayer, EveryQueryIsCountedAndAnswersThatItFailed)
{
    // No scripted provider is alive here, so this is the default one. The count of 1 below relies
    // on it having counted no query before.
    AppleIDProvider &provider = AppleIDProvider::shared();
    EXPECT_EQ(QCoro::waitFor(provider.credentialState(QStringLiteral("apple-sub-1"))), std::nullopt);
    EXPECT_EQ(provider.requestCount(), 1);
}
