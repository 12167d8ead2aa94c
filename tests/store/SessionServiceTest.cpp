#include "Quillbox/store/SessionService.h"

#include "Quillbox/platform/bundle/InfoDictionary.h"
#include "Quillbox/platform/concurrency/SleepAwaiter.h"
#include "Quillbox/store/AppEventsService.h"
#include "Quillbox/store/SignInConfirmation.h"
#include "support/FakeCloudAuth.h"
#include "support/ManualClock.h"
#include "support/NotificationRecorder.h"
#include "support/RecordingErrorReporter.h"
#include "support/RecordingURLOpener.h"
#include "support/SpinUntil.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

// Answers the question about a link the program did not ask for, counting the questions.
class ScriptedConfirmation : public SignInConfirmation
{
public:
    // Hands the service a pointer to this object, so the object must live until the links of its
    // test have been dealt with.
    explicit ScriptedConfirmation(bool answer)
        : m_answer(answer)
    {
        SessionService::setSignInConfirmation(this);
    }
    ~ScriptedConfirmation() override { SessionService::setSignInConfirmation(nullptr); }

    // Has no suspension point: the answer is ready as soon as the question is put, so the fixed
    // number of spins in tokensAfterLink is enough.
    QCoro::Task<bool> confirmSignIn() override
    {
        ++asked;
        co_return m_answer;
    }

    int asked = 0;

private:
    bool m_answer;
};

// A dialog left open until the clock moves on, then answered yes.
class HeldConfirmation : public SignInConfirmation
{
public:
    HeldConfirmation() { SessionService::setSignInConfirmation(this); }
    ~HeldConfirmation() override { SessionService::setSignInConfirmation(nullptr); }

    // Counts the question before it suspends, so a test can read the count while the question is
    // still open. The sleep follows the fixture's manual clock and ends when a test advances it by
    // answerAfter.
    QCoro::Task<bool> confirmSignIn() override
    {
        ++asked;
        co_await sleep(answerAfter);
        co_return true;
    }

    static constexpr std::chrono::minutes answerAfter{1};
    int asked = 0;
};

// Points the program's settings at a file naming this host. The order matters: the file is closed
// first so that its text is on disk, then the variable names it, and the reload reads it. The
// variable stays set for the rest of the process.
void useWebHost(const QString &host)
{
    const QString path = test::TestEnvironment::root() + QStringLiteral("/Info.json");
    QFile file(path);
    // On failure this leaves just the helper; the calling test goes on with the settings it had.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(QJsonObject{{"deployment", QJsonObject{{"webHost", host}}}}).toJson());
    file.close();
    qputenv("QUILLBOX_INFO", QFile::encodeName(path));
    InfoDictionary::reload();
}

class SessionServiceTest : public ::testing::Test
{
protected:
    // Sets the host anew for each test, because a test that tries other hosts leaves its last one
    // in the environment.
    SessionServiceTest() { useWebHost(QStringLiteral("quillbox.app")); }

    // The tokens the link's sign-in reached the service with, once its task has run.
    QStringList tokensAfterLink(const QString &link, bool *taken = nullptr)
    {
        // The fake's token list keeps growing, so the old length marks where this link's tokens
        // begin: with 3 tokens before and one sign-in after, mid(3) returns that one.
        const int before = auth.customTokens().size();
        const bool result = SessionService::handleDeepLink(QUrl(link));
        if (taken)
            *taken = result;
        // The sign-in task goes on after handleDeepLink has returned. A link that was refused,
        // declined or is still waiting for its answer gives an empty list here.
        test::spinOnce();
        test::spinOnce();
        return auth.customTokens().mid(before);
    }

    // Built before the other members and destroyed after them, so they live wholly under manual
    // time.
    test::ManualClock clock;
    test::FakeCloudAuth auth;
    test::RecordingURLOpener opener;
    test::RecordingErrorReporter reporter;
};

} // namespace

TEST_F(SessionServiceTest, OnlyACompleteSignInLinkIsTakenAndItsFirstTokenIsUsed)
{
    struct Case {
        const char *link;
        bool taken;
        QString token;
    };
    // A taken link needs the quillbox scheme, signin as its host and a token that is not empty;
    // path and other query items don't matter. The value is percent-decoded, so tok%2Bb%20c
    // arrives as "tok+b c". In quillbox:signin the word is a path and not a host, and //signin has
    // no scheme.
    const Case cases[] = {
        {"quillbox://signin?token=tok-abc", true, "tok-abc"},
        {"quillbox://signin?token=tok-1st&token=tok-2nd", true, "tok-1st"},
        {"quillbox://signin/any/path?from=web&token=tok%2Bb%20c", true, "tok+b c"},
        {"quillbox://signin?token=", false, {}},
        {"quillbox://signin?token", false, {}},
        {"quillbox://signin?other=abc", false, {}},
        {"quillbox://signin", false, {}},
        {"quillbox://login?token=tok-abc", false, {}},
        {"quillbox:signin?token=tok-abc", false, {}},
        {"https://signin?token=tok-abc", false, {}},
        {"//signin?token=tok-abc", false, {}},
    };
    // No page was opened in this test, so links are asked about; with a "no", the accepted ones
    // would deliver no token either.
    ScriptedConfirmation confirmation(true);
    testing::internal::CaptureStdout();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        bool taken = false;
        const QStringList tokens = tokensAfterLink(QString::fromLatin1(c.link), &taken);
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(tokens, c.taken ? QStringList{c.token} : QStringList());
    }
    const std::string output = testing::internal::GetCapturedStdout();
    // Proves that the service's log was captured; with empty output the searches below would pass
    // without testing anything.
    EXPECT_NE(output.find("[SessionService]"), std::string::npos);
    // The prefixes cover the plain tokens, the decoded one and its percent-encoded spelling in the
    // link.
    for (const char *token : {"tok-", "tok+", "tok%"})
        EXPECT_EQ(output.find(token), std::string::npos) << "the log shows the token " << token;
}

TEST_F(SessionServiceTest, ALinkIsTakenWithoutAskingOnlySoonAfterTheProgramOpenedTheSignInPage)
{
    struct Case {
        const char *name;
        bool openPage;
        std::chrono::minutes linkAfter;
        bool answer;
        bool asked;
        bool signedIn;
    };
    // The tenth minute still counts as inside the window, the eleventh does not. The clock runs on
    // from case to case: when the last two cases start without opening a page, the page of the
    // case before is already 11 minutes old and cannot vouch for their links.
    const Case cases[] = {
        {"link from the page just opened", true, 1min, false, false, true},
        {"link at the end of the window", true, 10min, false, false, true},
        {"link after the window, confirmed", true, 11min, true, true, true},
        {"link after the window, declined", true, 11min, false, true, false},
        {"link the program never asked for, declined", false, 0min, false, true, false},
        {"link the program never asked for, confirmed", false, 0min, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so its count starts at zero.
        ScriptedConfirmation confirmation(c.answer);
        if (c.openPage) {
            ASSERT_TRUE(SessionService::openWebSignInPage());
        }
        clock.advance(c.linkAfter);
        const QStringList tokens = tokensAfterLink(QStringLiteral("quillbox://signin?token=t"));
        EXPECT_EQ(confirmation.asked, c.asked ? 1 : 0);
        EXPECT_EQ(tokens, c.signedIn ? QStringList{"t"} : QStringList());
    }
    // value(0) yields an empty address if nothing was opened, which fails the comparison instead
    // of reading past the end.
    EXPECT_EQ(opener.openedURLs().value(0), QUrl(QStringLiteral("https://quillbox.app/signin?app=1")));
}

TEST_F(SessionServiceTest, TheOpenedPageVouchesForOneLinkOnly)
{
    // Answers no, so the first link can get through only by the opened page, and the second is
    // stopped by the question.
    ScriptedConfirmation confirmation(false);
    ASSERT_TRUE(SessionService::openWebSignInPage());
    EXPECT_EQ(tokensAfterLink(QStringLiteral("quillbox://signin?token=page")), QStringList{"page"});
    EXPECT_TRUE(tokensAfterLink(QStringLiteral("quillbox://signin?token=other")).isEmpty());
    EXPECT_EQ(confirmation.asked, 1);
}

TEST_F(SessionServiceTest, LinksArrivingWhileTheQuestionIsOpenAreDroppedUnlogged)
{
    HeldConfirmation confirmation;
    testing::internal::CaptureStdout();
    // The clock stands still, so the question stays open and the token has not reached the service
    // yet.
    EXPECT_TRUE(tokensAfterLink(QStringLiteral("quillbox://signin?token=first")).isEmpty());
    for (int link = 0; link < 20; ++link)
        EXPECT_TRUE(tokensAfterLink(QStringLiteral("quillbox://signin?token=burst-%1").arg(link)).isEmpty());
    // Still the question of the first link: the twenty that followed raised none of their own.
    EXPECT_EQ(confirmation.asked, 1);

    const int before = auth.customTokens().size();
    clock.advance(HeldConfirmation::answerAfter);
    ASSERT_TRUE(test::spinUntil([&]() { return auth.customTokens().size() > before; }));
    // The answer applies to the link it was asked about; the dropped ones are not made up for
    // afterwards.
    EXPECT_EQ(auth.customTokens().mid(before), QStringList{"first"});
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.find("burst-"), std::string::npos) << "the log shows a dropped token";

    // Once answered, the next link is asked about again.
    tokensAfterLink(QStringLiteral("quillbox://signin?token=later"));
    EXPECT_EQ(confirmation.asked, 2);
    // Ends the second question too, so that no task is left waiting when the test is over.
    clock.advance(HeldConfirmation::answerAfter);
    EXPECT_TRUE(test::spinUntil([&]() { return auth.customTokens().contains(QStringLiteral("later")); }));
}

TEST_F(SessionServiceTest, WithoutAConfirmationAnUnexpectedLinkIsDeclined)
{
    EXPECT_TRUE(tokensAfterLink(QStringLiteral("quillbox://signin?token=t")).isEmpty());
}

TEST_F(SessionServiceTest, APageNoBrowserTookVouchesForNothing)
{
    ScriptedConfirmation confirmation(false);
    // The opener now reports that the address could not be opened, so the attempt must not start
    // the window and the link below is asked about.
    opener.setAnswer(false);
    EXPECT_FALSE(SessionService::openWebSignInPage());
    EXPECT_TRUE(tokensAfterLink(QStringLiteral("quillbox://signin?token=t")).isEmpty());
    EXPECT_EQ(confirmation.asked, 1);
}

TEST_F(SessionServiceTest, TheSignInAddressIsBuiltFromTheWebHostOrReported)
{
    struct Case {
        QString host;
        QUrl address;
    };
    // A port is kept as part of the host. A path, a user name, a fragment or a space makes the
    // setting unusable, as does an empty one, and gives an empty address.
    const Case cases[] = {
        {"quillbox.app", QUrl("https://quillbox.app/signin?app=1")},
        {"sign.example:8443", QUrl("https://sign.example:8443/signin?app=1")},
        {"", QUrl()},
        {"evil.example/phish?x=", QUrl()},
        {"user@quillbox.app", QUrl()},
        {"quillbox.app#x", QUrl()},
        {"bad host", QUrl()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        useWebHost(c.host);
        // Earlier cases may have left reports; after this the count belongs to one case: one
        // report for an unusable host, none for a good one.
        reporter.clear();
        EXPECT_EQ(SessionService::webSignInURL(), c.address);
        EXPECT_EQ(reporter.reports().size(), c.address.isEmpty() ? 1 : 0);
    }
}

TEST_F(SessionServiceTest, ASignInAnnouncesIdentifyLoginAndANewAccount)
{
    struct Case {
        const char *name;
        CloudAuth::SignInResult result;
        QStringList events;
    };
    const QString identify = QString::fromLatin1(AppEventsService::identifyNotification);
    const QString event = QString::fromLatin1(AppEventsService::eventNotification);
    // A new account posts a second event after the login, so its list is one longer.
    const Case cases[] = {
        {"existing account", {CloudUser("u1", QStringLiteral("u1@example.com"), false), false}, {identify, event}},
        {"new account", {CloudUser("u2", std::nullopt, false), true}, {identify, event, event}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auth.setCustomTokenResult(c.result);
        // Listens from here to the end of the case, so index 0 is this sign-in's identify
        // notification.
        test::NotificationRecorder recorder;
        EXPECT_TRUE(QCoro::waitFor(SessionService::signInWithCustomToken(QStringLiteral("token"))));
        // Stops the test on a mismatch, because the at() calls below need these entries to exist.
        ASSERT_EQ(recorder.names(), c.events);
        EXPECT_EQ(recorder.posted().at(0).userInfo.value("userID"), c.result.user.uid());
        // An account without an email address compares as empty text.
        EXPECT_EQ(recorder.posted().at(0).userInfo.value("email").toString(),
                  c.result.user.email().value_or(QString()));
        EXPECT_EQ(recorder.posted().at(1).userInfo.value("eventName"), "login");
        if (c.result.isNewUser) {
            EXPECT_EQ(recorder.posted().at(2).userInfo.value("eventName"), "registration");
        }
    }
}

TEST_F(SessionServiceTest, AFailedSignInIsReportedAndChangesNothing)
{
    auth.failNextCustomTokenSignIn(QStringLiteral("The custom token has expired."));
    test::NotificationRecorder recorder;

    EXPECT_FALSE(QCoro::waitFor(SessionService::signInWithCustomToken(QStringLiteral("token"))));

    EXPECT_FALSE(auth.currentUser());
    EXPECT_TRUE(recorder.posted().isEmpty());
    ASSERT_EQ(reporter.reports().size(), 1);
    // The reported message is the log text wrapped as a list holding one quoted string.
    EXPECT_EQ(reporter.reports().at(0).message, "[\"Custom-token sign-in failed: The custom token has expired.\"]");
}
