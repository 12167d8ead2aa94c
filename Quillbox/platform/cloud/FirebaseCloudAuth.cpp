/*
 * Signs users in through Firebase's REST services and keeps one session: a user, a refresh token
 * and a short-lived ID token. Both sign-in calls build the session with sessionFrom() and hand it
 * to beginSession(), which saves it to the keychain before publishing it. idToken() serves the
 * held token or has refreshIdToken() fetch another, and reloading and deleting the user get theirs
 * through it. The session can end or change during a wait, so it is checked again before it is
 * touched. A mutex guards the copy of the user that currentUser() returns; the session itself is
 * used without a lock.
 */
#include "Quillbox/platform/cloud/FirebaseCloudAuth.h"

#include "Quillbox/platform/cloud/CloudAuthError.h"
#include "Quillbox/platform/cloud/JsonWebToken.h"
#include "Quillbox/platform/concurrency/Scheduler.h"
#include "Quillbox/platform/keychain/Keychain.h"
#include "Quillbox/platform/network/URLError.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrlQuery>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(lcFirebaseAuth, "platform.cloud")

constexpr qint64 idTokenRefreshMargin = 300;
// A sign-in answer is a user and its tokens.
constexpr std::chrono::seconds answerDeadline{60};
constexpr qint64 maximumAnswerSize = 256 * 1024;

URLRequest bounded(URLRequest request)
{
    request.deadline = answerDeadline;
    request.maximumBodySize = maximumAnswerSize;
    return request;
}

qint64 nowInSeconds()
{
    return Scheduler::shared().now().toSecsSinceEpoch();
}

// ID tokens live an hour; a lifetime that is no number of seconds up to a day is no answer of the
// service's.
constexpr qint64 longestTokenLifetime = 24 * 3600;

// Turns a lifetime into a point in time: "3600" gives now plus 3600. Empty or non-numeric text,
// "0", "-5" and "90000" throw, the last because it is above 86400. A JSON number arrives here as
// empty text, since QJsonValue::toString() converts only strings.
qint64 expiryAfter(const QString &lifetime)
{
    bool ok = false;
    const qint64 seconds = lifetime.toLongLong(&ok);
    if (!ok || seconds <= 0 || seconds > longestTokenLifetime)
        throw CloudAuthError(FirebaseCloudAuth::tr("The sign-in service sent an answer that cannot be read."));
    return nowInSeconds() + seconds;
}

// The refusals a user can act on, in words; others are named as the service sends them.
QString describeRefusal(const QString &message)
{
    // A detail may follow the code. "INVALID_CUSTOM_TOKEN : bad" is cut at the space, while
    // "INVALID_CUSTOM_TOKEN: bad" needs the second cut at the colon; both give
    // INVALID_CUSTOM_TOKEN. endsSession() cuts the same way.
    const QString code = message.section(u' ', 0, 0).section(u':', 0, 0);
    if (code == QLatin1String("INVALID_CUSTOM_TOKEN") || code == QLatin1String("CREDENTIAL_MISMATCH"))
        return FirebaseCloudAuth::tr("The custom token is not valid for this project.");
    if (code == QLatin1String("TOKEN_EXPIRED") || code == QLatin1String("INVALID_REFRESH_TOKEN")
        || code == QLatin1String("USER_NOT_FOUND") || code == QLatin1String("INVALID_ID_TOKEN")
        || code == QLatin1String("USER_DISABLED"))
        return FirebaseCloudAuth::tr("The session of this user has ended; sign in again.");
    if (code == QLatin1String("OPERATION_NOT_ALLOWED") || code == QLatin1String("ADMIN_ONLY_OPERATION"))
        return FirebaseCloudAuth::tr("This kind of sign-in is not enabled for the project.");
    if (code == QLatin1String("TOO_MANY_ATTEMPTS_TRY_LATER"))
        return FirebaseCloudAuth::tr("Too many sign-in attempts; try again later.");
    return FirebaseCloudAuth::tr("The sign-in service refused the request: %1").arg(message);
}

// Decides whether a refused refresh throws the stored session away. The list is shorter than the
// one in describeRefusal(): INVALID_ID_TOKEN is worded there as an ended session but does not end
// one here.
bool endsSession(const QString &message)
{
    static const QStringList codes{QStringLiteral("TOKEN_EXPIRED"), QStringLiteral("INVALID_REFRESH_TOKEN"),
                                   QStringLiteral("USER_NOT_FOUND"), QStringLiteral("USER_DISABLED")};
    return codes.contains(message.section(u' ', 0, 0).section(u':', 0, 0));
}

// The project id is part of the key, so sessions of different projects do not overwrite each
// other.
Keychain::ItemKey sessionItem(const QString &projectId)
{
    return {QString::fromLatin1(FirebaseCloudAuth::keychainService), QString(), QStringLiteral("session.") + projectId};
}

} // namespace

// Picks up the saved session without a network call and without notifying listeners.
// restoreSession() reads m_options and may use m_keychain, so it has to run after both are set.
FirebaseCloudAuth::FirebaseCloudAuth(CloudOptions options, Keychain *keychain, QObject *parent)
    : CloudAuth(parent)
    , m_options(std::move(options))
    , m_keychain(keychain)
    , m_emulatorHost(FirebaseRest::emulatorHost("FIREBASE_AUTH_EMULATOR_HOST"))
{
    restoreSession();
}

FirebaseCloudAuth::~FirebaseCloudAuth() = default;

std::optional<CloudUser> FirebaseCloudAuth::currentUser() const
{
    const std::lock_guard lock(m_userMutex);
    return m_currentUser;
}

QUrl FirebaseCloudAuth::endpoint(const QString &service, const QString &method) const
{
    // The emulator serves both protocols under the service's host name as a path prefix.
    const QString base = m_emulatorHost ? QStringLiteral("http://%1/%2/v1/").arg(*m_emulatorHost, service)
                                        : QStringLiteral("https://%1/v1/").arg(service);
    QUrl url(base + method);
    url.setQuery(QUrlQuery{{QStringLiteral("key"), m_options.apiKey}});
    return url;
}

// Turns both kinds of failure, no answer and a refusal, into a CloudAuthError, so a caller that
// gets a reply has a successful one. A refusal here does not end the session; that is left to
// refreshIdToken().
QCoro::Task<FirebaseRest::Reply> FirebaseCloudAuth::call(URLRequest request, bool idempotent)
{
    FirebaseRest::Reply reply;
    try {
        auto sent = FirebaseRest::send(bounded(std::move(request)), idempotent);
        reply = co_await sent;
    } catch (const URLError &error) {
        throw CloudAuthError(tr("The sign-in service could not be reached: %1").arg(error.description()));
    }
    if (!reply.isSuccess())
        throw CloudAuthError(describeRefusal(reply.errorMessage));
    co_return reply;
}

FirebaseCloudAuth::Session FirebaseCloudAuth::sessionFrom(const QString &idToken, const QString &refreshToken,
                                                          const QString &expiresIn) const
{
    // The user is read from the claims inside the ID token. Without readable claims uid stays
    // empty, and the check below throws before claims is dereferenced again.
    const std::optional<QJsonObject> claims = JsonWebToken::unverifiedClaims(idToken);
    const QString uid = claims ? claims->value(QLatin1String("user_id")).toString() : QString();
    if (uid.isEmpty() || refreshToken.isEmpty())
        throw CloudAuthError(tr("The sign-in service sent an answer without a user."));
    const QJsonObject firebase = claims->value(QLatin1String("firebase")).toObject();
    const bool isAnonymous = firebase.value(QLatin1String("sign_in_provider")).toString() == QLatin1String("anonymous");
    const QString email = claims->value(QLatin1String("email")).toString();
    QList<CloudUser::ProviderInfo> providers;
    const QJsonObject identities = firebase.value(QLatin1String("identities")).toObject();
    // One provider can list several ids, and each becomes its own entry: {"email": ["a", "b"]}
    // gives email/a and email/b.
    for (auto it = identities.begin(); it != identities.end(); ++it) {
        for (const QJsonValue &id : it.value().toArray())
            providers.append({it.key(), id.toString()});
    }
    return Session{CloudUser(uid, email.isEmpty() ? std::nullopt : std::optional(email), isAnonymous, providers),
                   refreshToken, idToken, expiryAfter(expiresIn)};
}

QCoro::Task<CloudUser> FirebaseCloudAuth::signInAnonymously()
{
    QPointer<FirebaseCloudAuth> self(this);
    // Each call makes an account: never sent twice.
    auto sent = call(FirebaseRest::jsonRequest(
                         endpoint(QStringLiteral("identitytoolkit.googleapis.com"), QStringLiteral("accounts:signUp")),
                         {{QStringLiteral("returnSecureToken"), true}}),
                     false);
    const FirebaseRest::Reply reply = co_await sent;
    Session session = sessionFrom(reply.body.value(QLatin1String("idToken")).toString(),
                                  reply.body.value(QLatin1String("refreshToken")).toString(),
                                  reply.body.value(QLatin1String("expiresIn")).toString());
    // Copied before the session is moved away. If this object went during the wait, the caller
    // still gets the user, but no session is kept.
    const CloudUser user = session.user;
    if (self)
        self->beginSession(std::move(session));
    co_return user;
}

QCoro::Task<CloudAuth::SignInResult> FirebaseCloudAuth::signInWithCustomToken(const QString &token)
{
    QPointer<FirebaseCloudAuth> self(this);
    // Marked as repeatable, unlike the anonymous sign-in: the same token leads to the same
    // account, so a second send adds none.
    auto sent = call(
        FirebaseRest::jsonRequest(endpoint(QStringLiteral("identitytoolkit.googleapis.com"),
                                           QStringLiteral("accounts:signInWithCustomToken")),
                                  {{QStringLiteral("token"), token}, {QStringLiteral("returnSecureToken"), true}}),
        true);
    const FirebaseRest::Reply reply = co_await sent;
    Session session = sessionFrom(reply.body.value(QLatin1String("idToken")).toString(),
                                  reply.body.value(QLatin1String("refreshToken")).toString(),
                                  reply.body.value(QLatin1String("expiresIn")).toString());
    const SignInResult result{session.user, reply.body.value(QLatin1String("isNewUser")).toBool()};
    if (self)
        self->beginSession(std::move(session));
    co_return result;
}

void FirebaseCloudAuth::signOut()
{
    if (!m_session)
        return;
    endSession();
    notifyStateListeners();
}

QCoro::Task<QString> FirebaseCloudAuth::idToken(const CloudUser &user, bool forceRefresh)
{
    QPointer<FirebaseCloudAuth> self(this);
    // Copied before the first wait because the argument may refer to m_session->user, as it does
    // from reloadCurrentUser(), and that is gone once the session ends.
    const QString uid = user.uid();
    // A caller that comes while a refresh runs takes its token instead of starting another.
    while (m_refreshing) {
        co_await qCoro(this, &FirebaseCloudAuth::tokenRefreshFinished);
        if (!self)
            throw CloudAuthError(tr("The sign-in service was shut down."));
        // The refresh just waited for is recent enough for a forced call. If it failed, the checks
        // below decide: a held token with enough time left is served, otherwise this caller
        // refreshes for itself.
        forceRefresh = false;
    }
    if (!m_session || m_session->user.uid() != uid)
        throw CloudAuthError(tr("This user is signed out; sign in again."));
    // With 300 seconds of margin, a token with 301 seconds left is served and one with 300 is
    // refreshed. A restored session has an empty token and so refreshes first.
    if (!forceRefresh && !m_session->idToken.isEmpty()
        && m_session->idTokenExpiry - nowInSeconds() > idTokenRefreshMargin)
        co_return QString(m_session->idToken); // a copy: QCoro moves from a co_returned lvalue
    auto refresh = refreshIdToken();
    co_return co_await refresh;
}

// Needs a session and no refresh under way, both of which idToken() checks. While the object
// lives, a failed request is kept in a variable instead of thrown at once, so that m_refreshing is
// cleared and waiters are woken before the error leaves.
QCoro::Task<QString> FirebaseCloudAuth::refreshIdToken()
{
    QPointer<FirebaseCloudAuth> self(this);
    const QString uid = m_session->user.uid();
    URLRequest request;
    request.url = endpoint(QStringLiteral("securetoken.googleapis.com"), QStringLiteral("token"));
    request.method = "POST";
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    QUrlQuery form{{QStringLiteral("grant_type"), QStringLiteral("refresh_token")}};
    // QUrlQuery leaves a plus sign as it is, and a form decoder reads that as a space, so the
    // token is percent-encoded first: a+b goes out as a%2Bb.
    form.addQueryItem(QStringLiteral("refresh_token"),
                      QString::fromLatin1(QUrl::toPercentEncoding(m_session->refreshToken)));
    request.body = form.query(QUrl::FullyEncoded).toLatin1();
    m_refreshing = true;
    std::optional<FirebaseRest::Reply> reply;
    std::optional<CloudAuthError> failure;
    try {
        auto sent = FirebaseRest::send(bounded(request), true);
        reply = co_await sent;
    } catch (const URLError &error) {
        failure = CloudAuthError(tr("The sign-in service could not be reached: %1").arg(error.description()));
    }
    // If the object is gone, no member may be touched past this point, not even m_refreshing.
    if (!self)
        throw CloudAuthError(tr("The sign-in service was shut down."));
    m_refreshing = false;
    // The user may have signed out, or another signed in, while the answer was on its way; these
    // tokens must not land in another user's session.
    const bool sameSession = m_session && m_session->user.uid() == uid;
    if (!failure && !reply->isSuccess()) {
        failure = CloudAuthError(describeRefusal(reply->errorMessage));
        // Only a refusal that names an ended session drops it. An unreachable service leaves it in
        // place, so the user stays signed in while offline.
        if (sameSession && endsSession(reply->errorMessage)) {
            qCInfo(lcFirebaseAuth) << "The session ended at the service:" << reply->errorMessage;
            endSession();
            notifyStateListeners();
        }
    }
    if (!failure && !sameSession)
        failure = CloudAuthError(tr("This user is signed out; sign in again."));
    qint64 expiry = 0;
    if (!failure) {
        try {
            expiry = expiryAfter(reply->body.value(QLatin1String("expires_in")).toString());
        } catch (const CloudAuthError &error) {
            failure = error;
        }
    }
    if (failure) {
        // Waiters in idToken() are resumed by this signal, so a failure has to send it as well.
        Q_EMIT tokenRefreshFinished();
        throw *failure;
    }
    m_session->idToken = reply->body.value(QLatin1String("id_token")).toString();
    m_session->idTokenExpiry = expiry;
    const QString refreshToken = reply->body.value(QLatin1String("refresh_token")).toString();
    // The service may replace the refresh token, and the newest one must be saved because
    // restoreSession() starts from it. An answer without one keeps the old. A failed save is just
    // logged, since the session in memory already holds the new token.
    if (!refreshToken.isEmpty() && refreshToken != m_session->refreshToken) {
        m_session->refreshToken = refreshToken;
        if (!saveSession())
            qCWarning(lcFirebaseAuth) << "The keychain could not keep the new refresh token";
    }
    // Copied before the signal, because code that runs from it may end the session and leave
    // m_session empty.
    const QString token = m_session->idToken;
    Q_EMIT tokenRefreshFinished();
    co_return token;
}

QCoro::Task<CloudUser> FirebaseCloudAuth::reloadCurrentUser()
{
    QPointer<FirebaseCloudAuth> self(this);
    if (!m_session)
        throw CloudAuthError(tr("No user is signed in."));
    auto token = idToken(m_session->user, false);
    const QString idTokenText = co_await token;
    auto sent = call(FirebaseRest::jsonRequest(
                         endpoint(QStringLiteral("identitytoolkit.googleapis.com"), QStringLiteral("accounts:lookup")),
                         {{QStringLiteral("idToken"), idTokenText}}),
                     true);
    const FirebaseRest::Reply reply = co_await sent;
    if (!self || !m_session)
        throw CloudAuthError(tr("This user is signed out; sign in again."));
    const QJsonObject account = reply.body.value(QLatin1String("users")).toArray().at(0).toObject();
    // An answer without users gives an empty localId, which fails this test just as the id of a
    // different user does.
    if (account.value(QLatin1String("localId")).toString() != m_session->user.uid())
        throw CloudAuthError(tr("The sign-in service sent an answer without a user."));
    QList<CloudUser::ProviderInfo> providers;
    for (const QJsonValue &provider : account.value(QLatin1String("providerUserInfo")).toArray()) {
        const QJsonObject info = provider.toObject();
        providers.append(
            {info.value(QLatin1String("providerId")).toString(), info.value(QLatin1String("rawId")).toString()});
    }
    const QString email = account.value(QLatin1String("email")).toString();
    const CloudUser user(m_session->user.uid(), email.isEmpty() ? std::nullopt : std::optional(email),
                         m_session->user.isAnonymous(), providers);
    // The keychain is written only when something changed, and listeners are not told. Whether the
    // user is anonymous is carried over from the session, not read from the answer.
    if (user != m_session->user) {
        m_session->user = user;
        {
            const std::lock_guard lock(m_userMutex);
            m_currentUser = user;
        }
        if (!saveSession())
            qCWarning(lcFirebaseAuth) << "The keychain could not keep the reloaded user";
    }
    co_return user;
}

QCoro::Task<> FirebaseCloudAuth::deleteCurrentUser()
{
    QPointer<FirebaseCloudAuth> self(this);
    if (!m_session)
        throw CloudAuthError(tr("No user is signed in."));
    const QString uid = m_session->user.uid();
    auto token = idToken(m_session->user, false);
    const QString idTokenText = co_await token;
    auto sent = call(FirebaseRest::jsonRequest(
                         endpoint(QStringLiteral("identitytoolkit.googleapis.com"), QStringLiteral("accounts:delete")),
                         {{QStringLiteral("idToken"), idTokenText}}),
                     false);
    co_await sent;
    // Someone else may have signed in during the waits; only the deleted user's session is ended.
    if (self && self->m_session && self->m_session->user.uid() == uid) {
        self->endSession();
        self->notifyStateListeners();
    }
}

void FirebaseCloudAuth::beginSession(Session session)
{
    // saveSession() writes what m_session holds, so the new session is put in place first and the
    // previous one put back if the keychain refuses. m_currentUser is set only after the save, so
    // a failed sign-in leaves it on the earlier user.
    std::optional<Session> previous = std::exchange(m_session, std::move(session));
    if (!saveSession()) {
        m_session = std::move(previous);
        throw CloudAuthError(tr("The keychain could not keep the new session."));
    }
    {
        const std::lock_guard lock(m_userMutex);
        m_currentUser = m_session->user;
    }
    // Runs after the lock is released, because a listener may call currentUser(), which takes the
    // same mutex.
    notifyStateListeners();
}

void FirebaseCloudAuth::endSession()
{
    m_session.reset();
    {
        const std::lock_guard lock(m_userMutex);
        m_currentUser.reset();
    }
    if (!keychain().remove(sessionItem(m_options.projectId)))
        qCWarning(lcFirebaseAuth) << "The keychain kept the ended session";
}

// Needs m_session to be set. The ID token and its expiry are not stored, as the refresh token is
// enough to fetch them again. The keys must match those restoreSession() reads; a user without an
// email gets no such key, which reads back as none.
bool FirebaseCloudAuth::saveSession()
{
    const CloudUser &user = m_session->user;
    QJsonArray providers;
    for (const CloudUser::ProviderInfo &provider : user.providerData())
        providers.append(
            QJsonObject{{QStringLiteral("providerId"), provider.providerId}, {QStringLiteral("uid"), provider.uid}});
    QJsonObject stored{
        {QStringLiteral("uid"), user.uid()},
        {QStringLiteral("isAnonymous"), user.isAnonymous()},
        {QStringLiteral("providers"), providers},
        {QStringLiteral("refreshToken"), m_session->refreshToken},
    };
    if (user.email())
        stored.insert(QStringLiteral("email"), *user.email());
    return keychain().write(sessionItem(m_options.projectId), QJsonDocument(stored).toJson(QJsonDocument::Compact));
}

void FirebaseCloudAuth::restoreSession()
{
    const Keychain::ReadResult stored = keychain().read(sessionItem(m_options.projectId));
    if (stored.status != Keychain::Status::Found)
        return;
    // Text that is no JSON object gives an empty one, so uid is empty and nobody is signed in, as
    // with no item at all.
    const QJsonObject session = QJsonDocument::fromJson(stored.value).object();
    const QString uid = session.value(QLatin1String("uid")).toString();
    const QString refreshToken = session.value(QLatin1String("refreshToken")).toString();
    if (uid.isEmpty() || refreshToken.isEmpty())
        return;
    QList<CloudUser::ProviderInfo> providers;
    for (const QJsonValue &provider : session.value(QLatin1String("providers")).toArray()) {
        const QJsonObject info = provider.toObject();
        providers.append(
            {info.value(QLatin1String("providerId")).toString(), info.value(QLatin1String("uid")).toString()});
    }
    const QString email = session.value(QLatin1String("email")).toString();
    const CloudUser user(uid, email.isEmpty() ? std::nullopt : std::optional(email),
                         session.value(QLatin1String("isAnonymous")).toBool(), providers);
    // The ID token is fetched with the refresh token at the first request.
    m_session = Session{user, refreshToken, QString(), 0};
    const std::lock_guard lock(m_userMutex);
    m_currentUser = user;
}

Keychain &FirebaseCloudAuth::keychain() const
{
    return m_keychain ? *m_keychain : Keychain::shared();
}

} // namespace quillbox
