/*
 * Drives the embedded sign-in backend through whole sessions: anonymous and custom-token sign-in,
 * id tokens, listeners, deletion and relaunch. The account file and the keychain outlive a single
 * backend object, so replacing auth with launch() shows what is kept in storage. Results are taken
 * with QCoro::waitFor, while awaitAuthFailure yields the failure's text, or std::nullopt when the
 * call succeeds. Some tests let the backend create its signing key first, then read that key with
 * secret() and sign claims of their own.
 */
#include "Quillbox/platform/cloud/EmbeddedCloudAuth.h"

#include "Quillbox/platform/cloud/CloudAuthError.h"
#include "Quillbox/platform/cloud/JsonWebToken.h"
#include "Quillbox/platform/keychain/FileKeychain.h"
#include "support/CloudAwait.h"
#include "support/ManualClock.h"
#include "support/MemoryKeychain.h"
#include "support/MessageRecorder.h"
#include "support/SpinUntil.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

using namespace quillbox;
using namespace std::chrono_literals;
using quillbox::test::awaitAuthFailure;

namespace {

// Decodes the middle part of a token without checking its signature, so it suits only tokens the
// backend just handed out. Text with no second part gives an empty object, since value(1) then
// returns an empty array.
QJsonObject payloadOf(const QString &token)
{
    const QByteArray payload = QByteArray::fromBase64(token.toLatin1().split('.').value(1),
                                                      QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QJsonDocument::fromJson(payload).object();
}

// Members are built in the order they are declared and destroyed in reverse. auth is given the
// path and the keychain's address, so both must stand above it.
class EmbeddedCloudAuthTest : public testing::Test
{
protected:
    // Another launch of the program over the same files.
    std::unique_ptr<EmbeddedCloudAuth> launch() { return std::make_unique<EmbeddedCloudAuth>(databasePath, &keychain); }

    // Reads an entry as the backend stored it, under the same service name and with the middle
    // field of the key left empty. A deleted entry reads as empty.
    QByteArray secret(const QString &account)
    {
        return keychain.read({QString::fromLatin1(EmbeddedCloudAuth::keychainService), QString(), account}).value;
    }

    const QString databasePath = test::TestEnvironment::root() + QStringLiteral("/auth.sqlite");
    FileKeychain keychain{test::TestEnvironment::root() + QStringLiteral("/keychain.json")};
    std::unique_ptr<EmbeddedCloudAuth> auth = launch();
    // Installed after the first launch, which reads the remembered session by the real clock.
    test::ManualClock clock;
};

TEST_F(EmbeddedCloudAuthTest, AnonymousSignInIsKeptAcrossARestartUntilSignOut)
{
    ASSERT_FALSE(auth->currentUser());

    const CloudUser user = QCoro::waitFor(auth->signInAnonymously());

    EXPECT_TRUE(user.isAnonymous());
    EXPECT_FALSE(user.uid().isEmpty());
    EXPECT_EQ(auth->currentUser(), std::optional(user));

    // The new backend is constructed before the old one is destroyed, because the right side is
    // evaluated first. Two instances therefore share the files for a moment. The test calls no
    // signOut() in between, so the session must come back from storage.
    auth = launch();
    EXPECT_EQ(auth->currentUser(), std::optional(user));
    EXPECT_FALSE(QCoro::waitFor(auth->idToken(user, true)).isEmpty());

    auth->signOut();
    EXPECT_FALSE(auth->currentUser());
    EXPECT_EQ(awaitAuthFailure(auth->idToken(user, true)), QStringLiteral("This user is signed out; sign in again."));
    auth = launch();
    EXPECT_FALSE(auth->currentUser());
}

TEST_F(EmbeddedCloudAuthTest, ALaunchWhereNobodyHasSignedInMakesNoAccountFileUntilTheFirstSignIn)
{
    EXPECT_FALSE(auth->currentUser());
    EXPECT_FALSE(QFile::exists(databasePath));

    const CloudUser user = QCoro::waitFor(auth->signInAnonymously());
    EXPECT_TRUE(QFile::exists(databasePath));
    // This temporary second backend reads the file while auth is still open, so the first sign-in
    // must already be written by the time it has been awaited.
    EXPECT_EQ(launch()->currentUser(), std::optional(user));
}

TEST_F(EmbeddedCloudAuthTest, CustomTokenSignsInANewAccountThenTheExistingOne)
{
    const QString token = auth->issueCustomToken(QStringLiteral("user-42"), 10min, QStringLiteral("ada@example.com"));

    const CloudAuth::SignInResult first = QCoro::waitFor(auth->signInWithCustomToken(token));

    EXPECT_TRUE(first.isNewUser);
    EXPECT_EQ(first.user, CloudUser(QStringLiteral("user-42"), QStringLiteral("ada@example.com"), false));
    EXPECT_EQ(auth->currentUser(), std::optional(first.user));

    auth->signOut();
    auth = launch();
    // This token carries no e-mail, so the address expected below can only come from the account
    // stored at the first sign-in.
    const CloudAuth::SignInResult second
        = QCoro::waitFor(auth->signInWithCustomToken(auth->issueCustomToken(QStringLiteral("user-42"), 10min)));

    EXPECT_FALSE(second.isNewUser);
    EXPECT_EQ(second.user.email(), QStringLiteral("ada@example.com"));
}

TEST_F(EmbeddedCloudAuthTest, DeletingTheCurrentUserForgetsTheAccountAndItsSession)
{
    EXPECT_EQ(awaitAuthFailure(auth->deleteCurrentUser()), QStringLiteral("No user is signed in."));

    const CloudUser user = QCoro::waitFor(auth->signInWithCustomToken(auth->issueCustomToken(
                                              QStringLiteral("user-42"), 10min, QStringLiteral("ada@example.com"))))
                               .user;
    QList<std::optional<CloudUser>> heard;
    auth->addStateListener([&](CloudAuth &, const std::optional<CloudUser> &current) { heard.append(current); });
    // The first call reports the state at registration and arrives through the event loop. Waiting
    // for it here keeps it apart from the change that the deletion causes, so heard ends as
    // exactly the user followed by std::nullopt.
    ASSERT_TRUE(test::spinUntil([&]() { return heard.size() == 1; }));

    EXPECT_EQ(awaitAuthFailure(auth->deleteCurrentUser()), std::nullopt);

    EXPECT_FALSE(auth->currentUser());
    EXPECT_EQ(heard, (QList<std::optional<CloudUser>>{user, std::nullopt}));
    EXPECT_TRUE(secret(QStringLiteral("refreshToken.user-42")).isEmpty());
    EXPECT_EQ(awaitAuthFailure(auth->idToken(user, true)), QStringLiteral("This user is signed out; sign in again."));
    // Nothing of the account is left: the same uid signs in as a new account without its e-mail.
    auth = launch();
    EXPECT_FALSE(auth->currentUser());
    const CloudAuth::SignInResult again
        = QCoro::waitFor(auth->signInWithCustomToken(auth->issueCustomToken(QStringLiteral("user-42"), 10min)));
    EXPECT_TRUE(again.isNewUser);
    EXPECT_EQ(again.user.email(), std::nullopt);
    auth->signOut();
}

TEST_F(EmbeddedCloudAuthTest, TokenNamingTheUserInSubIsAccepted)
{
    // The returned token is dropped. The call is made for its side effect: it puts an issuerKey
    // entry in the keychain, which the next statement needs for signing.
    auth->issueCustomToken(QStringLiteral("warm-up"), 1min);
    const QString token = JsonWebToken::sign({{QStringLiteral("sub"), QStringLiteral("user-7")},
                                              {QStringLiteral("iat"), clock.now().toSecsSinceEpoch()},
                                              {QStringLiteral("exp"), clock.now().toSecsSinceEpoch() + 60}},
                                             secret(QStringLiteral("issuerKey")));

    EXPECT_EQ(QCoro::waitFor(auth->signInWithCustomToken(token)).user.uid(), QStringLiteral("user-7"));
}

TEST_F(EmbeddedCloudAuthTest, RejectedCustomTokensSayWhyAndLeaveTheUserSignedIn)
{
    const CloudUser anonymous = QCoro::waitFor(auth->signInAnonymously());
    const QString valid = auth->issueCustomToken(QStringLiteral("user-1"), 1min);
    const QByteArray issuerKey = secret(QStringLiteral("issuerKey"));
    const qint64 now = clock.now().toSecsSinceEpoch();
    const auto signedWith
        = [](const QByteArray &key, const QJsonObject &claims) { return JsonWebToken::sign(claims, key); };
    const QStringList validParts = valid.split(u'.');
    const QByteArray noneHeader = QByteArray(R"({"alg":"none","typ":"JWT"})")
                                      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);

    struct Case {
        const char *name;
        QString token;
        QString error;
    };
    // The expiry and user id rows carry no iat claim, yet they fail for their expiry or user id,
    // so those checks come before the one on the token's age. Likewise a token with an empty third
    // part counts as malformed before its algorithm is looked at, whereas the same header with a
    // signature present is refused for the algorithm. The swapped payload has a distant expiry, so
    // it is not refused as expired.
    const Case cases[] = {
        {"empty", QString(), QStringLiteral("The custom token is malformed.")},
        {"two parts", validParts[0] + u'.' + validParts[1], QStringLiteral("The custom token is malformed.")},
        {"not base64url", validParts[0] + QStringLiteral(".*!.") + validParts[2],
         QStringLiteral("The custom token is malformed.")},
        {"payload not JSON", validParts[0] + QStringLiteral(".bm90LWpzb24.") + validParts[2],
         QStringLiteral("The custom token is malformed.")},
        {"unsigned", QString::fromLatin1(noneHeader) + u'.' + validParts[1] + u'.',
         QStringLiteral("The custom token is malformed.")},
        {"algorithm none", QString::fromLatin1(noneHeader) + u'.' + validParts[1] + u'.' + validParts[2],
         QStringLiteral("The custom token is not signed with HS256.")},
        {"forged signature",
         signedWith(QByteArray(32, 'k'),
                    {{QStringLiteral("uid"), QStringLiteral("user-1")}, {QStringLiteral("exp"), now + 60}}),
         QStringLiteral("The custom token's signature does not match the issuer key.")},
        {"payload swapped under a valid signature",
         validParts[0] + u'.'
             + QString::fromLatin1(QByteArray(R"({"uid":"admin","exp":99999999999})")
                                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
             + u'.' + validParts[2],
         QStringLiteral("The custom token's signature does not match the issuer key.")},
        {"expired",
         signedWith(issuerKey, {{QStringLiteral("uid"), QStringLiteral("user-1")}, {QStringLiteral("exp"), now}}),
         QStringLiteral("The custom token has expired.")},
        {"no expiry", signedWith(issuerKey, {{QStringLiteral("uid"), QStringLiteral("user-1")}}),
         QStringLiteral("The custom token has no expiry.")},
        {"no user id", signedWith(issuerKey, {{QStringLiteral("exp"), now + 60}}),
         QStringLiteral("The custom token names no user id.")},
        {"user id not text", signedWith(issuerKey, {{QStringLiteral("uid"), 42}, {QStringLiteral("exp"), now + 60}}),
         QStringLiteral("The custom token names no user id.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(awaitAuthFailure(auth->signInWithCustomToken(c.token)), c.error);
        EXPECT_EQ(auth->currentUser(), std::optional(anonymous));
    }
}

TEST_F(EmbeddedCloudAuthTest, CustomTokenExpiresAfterItsLifetime)
{
    const QString token = auth->issueCustomToken(QStringLiteral("user-1"), 60s);
    // Expiry is inclusive: with exp at issue time + 60, advancing exactly 60 seconds makes exp
    // equal to now, and the token is already refused.
    clock.advance(60s);

    EXPECT_EQ(awaitAuthFailure(auth->signInWithCustomToken(token)), QStringLiteral("The custom token has expired."));
    EXPECT_FALSE(auth->currentUser());
}

TEST_F(EmbeddedCloudAuthTest, ACustomTokenIsTakenOnceAndOnlyWithinTenMinutesOfItsMaking)
{
    const QString token = auth->issueCustomToken(QStringLiteral("user-1"), 1h);
    // Ten minutes is the last accepted age, 600 seconds here against the refused 601 further down.
    // The one-hour lifetime keeps expiry out of the way, so age alone is tested.
    clock.advance(10min);
    EXPECT_EQ(QCoro::waitFor(auth->signInWithCustomToken(token)).user.uid(), QStringLiteral("user-1"));
    auth->signOut();

    // Again, in this launch or the next.
    EXPECT_EQ(awaitAuthFailure(auth->signInWithCustomToken(token)),
              QStringLiteral("The custom token has been used already."));
    // The relaunch shows that used tokens are recorded in storage, not just in memory, so a
    // restart does not make one valid again.
    auth = launch();
    EXPECT_EQ(awaitAuthFailure(auth->signInWithCustomToken(token)),
              QStringLiteral("The custom token has been used already."));
    EXPECT_FALSE(auth->currentUser());

    // Two tokens made in the same second are two tokens.
    const QString first = auth->issueCustomToken(QStringLiteral("user-2"), 1h);
    // User and lifetime are also the same as for the first token, so the two must differ in
    // something else; otherwise this one would be refused as already used.
    const QString second = auth->issueCustomToken(QStringLiteral("user-2"), 1h);
    QCoro::waitFor(auth->signInWithCustomToken(first));
    EXPECT_EQ(QCoro::waitFor(auth->signInWithCustomToken(second)).user.uid(), QStringLiteral("user-2"));

    const QByteArray issuerKey = secret(QStringLiteral("issuerKey"));
    const qint64 now = clock.now().toSecsSinceEpoch();
    struct Case {
        const char *name;
        QJsonObject claims;
    };
    const Case cases[] = {
        {"made over ten minutes ago", {{QStringLiteral("iat"), now - 601}}},
        {"made in the future", {{QStringLiteral("iat"), now + 60}}},
        {"made at no time it says", {}},
        {"made at a time that is no number", {{QStringLiteral("iat"), QStringLiteral("now")}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The valid user id and the expiry an hour ahead leave iat as the reason for refusal. The
        // rows cover 601 seconds old, 60 seconds in the future, absent, and text instead of a
        // number.
        QJsonObject claims = c.claims;
        claims.insert(QStringLiteral("uid"), QStringLiteral("user-3"));
        claims.insert(QStringLiteral("exp"), now + 3600);
        EXPECT_EQ(awaitAuthFailure(auth->signInWithCustomToken(JsonWebToken::sign(claims, issuerKey))),
                  QStringLiteral("The custom token was not made in the last 10 minutes."));
        EXPECT_EQ(auth->currentUser()->uid(), QStringLiteral("user-2"));
    }
}

TEST_F(EmbeddedCloudAuthTest, ListenerHearsTheCurrentUserOnceAtRegistrationThenEveryChange)
{
    const CloudUser anonymous = QCoro::waitFor(auth->signInAnonymously());
    QList<std::optional<CloudUser>> heard;
    // The first call is delivered when the event loop runs, so heard holds one entry only after
    // spinOnce(). The lambda keeps a reference to heard, hence the spin after signOut() that
    // collects what is pending before the test ends.
    auth->addStateListener([&heard](CloudAuth &, const std::optional<CloudUser> &user) { heard.append(user); });
    EXPECT_TRUE(heard.isEmpty()) << "called before the registration returned";

    test::spinOnce();
    ASSERT_EQ(heard, (QList<std::optional<CloudUser>>{anonymous}));

    const CloudUser signedIn
        = QCoro::waitFor(auth->signInWithCustomToken(auth->issueCustomToken(QStringLiteral("user-1"), 1min))).user;
    auth->signOut();
    test::spinOnce();

    EXPECT_EQ(heard, (QList<std::optional<CloudUser>>{anonymous, signedIn, std::nullopt}));
}

TEST_F(EmbeddedCloudAuthTest, IdTokensAreSignedRefreshedOnDemandAndExpire)
{
    const CloudUser user = QCoro::waitFor(auth->signInAnonymously());

    const QString first = QCoro::waitFor(auth->idToken(user, true));
    const JsonWebToken::Verification verification = JsonWebToken::verify(first, secret(QStringLiteral("idTokenKey")));
    ASSERT_EQ(verification.status, JsonWebToken::Status::Valid);
    EXPECT_EQ(verification.claims.value(QLatin1String("sub")).toString(), user.uid());
    const qint64 issuedAt = verification.claims.value(QLatin1String("iat")).toInteger();
    EXPECT_EQ(issuedAt, clock.now().toSecsSinceEpoch());
    EXPECT_EQ(verification.claims.value(QLatin1String("exp")).toInteger() - issuedAt, 3600);

    EXPECT_EQ(QCoro::waitFor(auth->idToken(user, false)), first) << "a fresh token is reused without a forced refresh";
    EXPECT_EQ(QCoro::waitFor(auth->idToken(user, false)), first) << "handing the cached token out keeps it";
    // The clock has not moved, so both tokens have the same user and times. HS256 gives equal
    // output for equal input, therefore each token must carry something that differs.
    const QString forced = QCoro::waitFor(auth->idToken(user, true));
    EXPECT_NE(forced, first) << "a forced refresh mints a new token";

    // The cached token lives 3600 seconds, and after 3301 of them 299 remain. That is little
    // enough for an unforced call to mint a new one, which with the same lifetime easily passes
    // the 3000-second check.
    clock.advance(3600s - 299s);
    const QString nearExpiry = QCoro::waitFor(auth->idToken(user, false));
    EXPECT_NE(nearExpiry, forced) << "a token about to expire is replaced";
    EXPECT_GT(payloadOf(nearExpiry).value(QLatin1String("exp")).toInteger(), clock.now().toSecsSinceEpoch() + 3000);
}

TEST_F(EmbeddedCloudAuthTest, ReplacedSessionGivesNoMoreTokensForTheFormerUser)
{
    const CloudUser anonymous = QCoro::waitFor(auth->signInAnonymously());
    QCoro::waitFor(auth->signInWithCustomToken(auth->issueCustomToken(QStringLiteral("user-1"), 1min)));

    EXPECT_EQ(awaitAuthFailure(auth->idToken(anonymous, true)),
              QStringLiteral("This user is signed out; sign in again."));
}

TEST_F(EmbeddedCloudAuthTest, SecretsStayOutOfTheAccountFileAndTheLog)
{
    QStringList messages;
    QString idToken;
    QByteArray refreshToken;
    {
        // The recorder covers both sign-ins, an id token and a relaunch. Its messages are copied
        // out before the scope closes, because the recorder is gone after that.
        const test::MessageRecorder recorder;
        const CloudUser user = QCoro::waitFor(auth->signInAnonymously());
        idToken = QCoro::waitFor(auth->idToken(user, true));
        QCoro::waitFor(auth->signInWithCustomToken(auth->issueCustomToken(QStringLiteral("user-1"), 1min)));
        refreshToken = secret(QStringLiteral("refreshToken.user-1"));
        auth = launch();
        messages = recorder.messages();
    }

    // An empty token would spoil the search below, since QByteArray::contains() finds an empty
    // pattern in every array.
    ASSERT_FALSE(refreshToken.isEmpty());
    QFile file(databasePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    for (const QByteArray &secretText : {refreshToken, idToken.toLatin1(), secret(QStringLiteral("issuerKey")),
                                         secret(QStringLiteral("idTokenKey"))}) {
        EXPECT_FALSE(stored.contains(secretText));
        EXPECT_FALSE(stored.contains(secretText.toBase64()));
        for (const QString &message : std::as_const(messages))
            EXPECT_FALSE(message.contains(QString::fromLatin1(secretText))) << message.toStdString();
    }
    struct stat status {
    };
    // stat names both a struct and a function, hence the struct keyword above. The mask 0777 drops
    // the file type bits, and 0600 lets only the owner read and write.
    ASSERT_EQ(::stat(QFile::encodeName(databasePath).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(EmbeddedCloudAuthTest, SessionWhoseRefreshTokenLeftTheKeychainIsOverAtTheNextLaunch)
{
    const CloudUser user = QCoro::waitFor(auth->signInAnonymously());
    // The account file still remembers the user; what goes missing is the refresh token, kept
    // under a name that ends in the uid. Without it the next launch starts with nobody signed in.
    keychain.remove({QString::fromLatin1(EmbeddedCloudAuth::keychainService), QString(),
                     QStringLiteral("refreshToken.") + user.uid()});

    auth = launch();

    EXPECT_FALSE(auth->currentUser());
}

TEST(EmbeddedCloudAuthKeychainTest, UnusableKeychainFailsTheSignInClearly)
{
    test::MemoryKeychain keychain;
    keychain.setUnusable(true);
    EmbeddedCloudAuth auth(test::TestEnvironment::root() + QStringLiteral("/auth.sqlite"), &keychain);

    EXPECT_EQ(awaitAuthFailure(auth.signInAnonymously()),
              QStringLiteral("The keychain could not keep the new session."));
    // The text a.b.c is no proper token, yet the keychain failure is what comes back, so the key
    // is fetched before the token's contents are judged.
    EXPECT_EQ(awaitAuthFailure(auth.signInWithCustomToken(QStringLiteral("a.b.c"))),
              QStringLiteral("The keychain is unavailable, so no token can be signed or checked."));
    EXPECT_FALSE(auth.currentUser());
}

TEST(CloudAuthSharedTest, EmbeddedBackendServesWhenNothingIsInstalled)
{
    test::MemoryKeychain keychain;
    // This holds only while nothing earlier in the process has configured a backend. The first
    // shared() call creates the embedded one, and later calls return the same object.
    EXPECT_FALSE(CloudAuth::isConfigured());

    CloudAuth &shared = CloudAuth::shared();

    EXPECT_NE(dynamic_cast<EmbeddedCloudAuth *>(&shared), nullptr);
    EXPECT_TRUE(CloudAuth::isConfigured());
    EXPECT_EQ(&CloudAuth::shared(), &shared);
    EXPECT_TRUE(QCoro::waitFor(shared.signInAnonymously()).isAnonymous());
}

} // namespace
