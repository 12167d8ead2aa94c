/*
 * Signs users in, keeps one session across restarts and issues signed tokens, with an SQLite file
 * and the keychain as its two stores. Both ways to sign in end in beginSession(), which puts a
 * fresh refresh token in the keychain and its hash in the file; idToken() signs a new token only
 * while the two still match. signOut() and deleteCurrentUser() go through endSession(), and a
 * change of user goes through setCurrentUser(), which also empties the ID token cache. The file is
 * opened on first need by database(), and a failed query surfaces as CloudAuthError.
 */
#include "Quillbox/platform/cloud/EmbeddedCloudAuth.h"

#include "Quillbox/platform/cloud/CloudAuthError.h"
#include "Quillbox/platform/cloud/JsonWebToken.h"
#include "Quillbox/platform/concurrency/Scheduler.h"
#include "Quillbox/platform/keychain/Keychain.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <algorithm>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(lcCloudAuth, "platform.cloud")

constexpr auto issuerKeyAccount = "issuerKey";
constexpr auto idTokenKeyAccount = "idTokenKey";
// In bytes, for signing keys and refresh tokens alike. signingKey() replaces a stored key of
// another length, so a change here ends the tokens signed before it.
constexpr qsizetype keySize = 32;
// In seconds. A cached ID token with this much time left, or less, is replaced rather than handed
// out.
constexpr qint64 idTokenRefreshMargin = 300;
constexpr qsizetype maximumUidLength = 128;
// A sign-in link is followed at once: a custom token older than this is refused, and so is one
// taken before, whose hash is kept as long as the token could otherwise still be taken.
constexpr qint64 customTokenFreshness = 600;

// Draws four bytes at a time from the system generator and cuts the last word to fit: for 6 bytes
// it appends 4, then 2.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes;
    bytes.reserve(size);
    while (bytes.size() < size) {
        const quint32 word = QRandomGenerator::system()->generate();
        bytes.append(reinterpret_cast<const char *>(&word), std::min<qsizetype>(sizeof word, size - bytes.size()));
    }
    return bytes;
}

// Draws 28 characters out of 62; the bound of 62 leaves out the array's closing null character. No
// clash is looked for: the uid is the primary key, so a repeated one would make the INSERT in
// beginSession() fail instead of taking over an account.
QString newUid()
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString uid;
    for (int i = 0; i < 28; ++i)
        uid.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(62)]));
    return uid;
}

// Serves custom tokens as well as refresh tokens, so that the file can recognise either without
// holding its text.
QByteArray hashOf(const QByteArray &refreshToken)
{
    return QCryptographicHash::hash(refreshToken, QCryptographicHash::Sha256);
}

// Expiry, freshness and creation times here all come from the scheduler's clock, so they can be
// compared with each other.
qint64 nowInSeconds()
{
    return Scheduler::shared().now().toSecsSinceEpoch();
}

Keychain::ItemKey keychainItem(const QString &account)
{
    return {QString::fromLatin1(EmbeddedCloudAuth::keychainService), QString(), account};
}

// The item is named by user, so a repeated sign-in of the same user writes to the same item.
Keychain::ItemKey refreshTokenItem(const QString &uid)
{
    return keychainItem(QStringLiteral("refreshToken.") + uid);
}

} // namespace

EmbeddedCloudAuth::EmbeddedCloudAuth(QString databasePath, Keychain *keychain, QObject *parent)
    : CloudAuth(parent)
    , m_file(std::move(databasePath), QStringLiteral("quillbox.cloud-auth"))
    , m_keychain(keychain)
{
    // A store that fails here leaves the object usable with no user signed in. State listeners are
    // not told about a restored user.
    try {
        restoreSession();
    } catch (const CloudAuthError &error) {
        qCWarning(lcCloudAuth) << "No signed-in user restored:" << error.description();
    }
}

EmbeddedCloudAuth::~EmbeddedCloudAuth() = default;

QString EmbeddedCloudAuth::defaultDatabasePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/quillbox/cloud-auth.sqlite");
}

// Returns a copy made under the lock, so a caller on another thread holds no reference into a
// value that the GUI thread may replace.
std::optional<CloudUser> EmbeddedCloudAuth::currentUser() const
{
    const std::lock_guard lock(m_userMutex);
    return m_currentUser;
}

// Makes a new account on each call, even while an anonymous user is signed in; beginSession() then
// ends that earlier session.
QCoro::Task<CloudUser> EmbeddedCloudAuth::signInAnonymously()
{
    const CloudUser user(newUid(), std::nullopt, true);
    beginSession(user, true, std::nullopt);
    co_return user;
}

// Checks the signature first, then the claims, then earlier use; no account or session is written
// until they have passed. There is no co_await between wasTaken() and beginSession(), so no other
// sign-in on this thread can take the same token in between.
QCoro::Task<CloudAuth::SignInResult> EmbeddedCloudAuth::signInWithCustomToken(const QString &token)
{
    const JsonWebToken::Verification verification = JsonWebToken::verify(token, signingKey(issuerKeyAccount));
    switch (verification.status) {
    case JsonWebToken::Status::Valid:
        break;
    case JsonWebToken::Status::Malformed:
        throw CloudAuthError(tr("The custom token is malformed."));
    case JsonWebToken::Status::UnsupportedAlgorithm:
        throw CloudAuthError(tr("The custom token is not signed with HS256."));
    case JsonWebToken::Status::BadSignature:
        throw CloudAuthError(tr("The custom token's signature does not match the issuer key."));
    }
    const QJsonObject &claims = verification.claims;
    // toString() gives an empty string for a missing claim and for one that is not text, so both
    // cases fall back to "sub" and, failing that, to the refusal below.
    QString uid = claims.value(QLatin1String("uid")).toString();
    if (uid.isEmpty())
        uid = claims.value(QLatin1String("sub")).toString();
    if (uid.isEmpty())
        throw CloudAuthError(tr("The custom token names no user id."));
    if (uid.size() > maximumUidLength)
        throw CloudAuthError(tr("The custom token's user id is longer than %1 characters.").arg(maximumUidLength));
    // A number is required, so an expiry given as text is refused. The named second itself is too
    // late: with an "exp" of 5000 the token is taken at 4999 and refused at 5000.
    const QJsonValue expiry = claims.value(QLatin1String("exp"));
    if (!expiry.isDouble())
        throw CloudAuthError(tr("The custom token has no expiry."));
    const qint64 now = nowInSeconds();
    if (expiry.toDouble() <= static_cast<double>(now))
        throw CloudAuthError(tr("The custom token has expired."));
    // Both ends of the window count: at 10000, an "iat" from 9400 to 10000 passes, while 9399 and
    // 10001 are refused.
    const QJsonValue madeAt = claims.value(QLatin1String("iat"));
    if (!madeAt.isDouble() || madeAt.toDouble() > static_cast<double>(now)
        || madeAt.toDouble() < static_cast<double>(now - customTokenFreshness))
        throw CloudAuthError(tr("The custom token was not made in the last 10 minutes."));
    const QByteArray tokenHash = hashOf(token.toUtf8());
    if (wasTaken(tokenHash, now))
        throw CloudAuthError(tr("The custom token has been used already."));

    // The stored email is carried over when the token names none. beginSession() writes the email
    // column on every sign-in, so without this a token lacking the claim would blank it.
    const std::optional<Account> existing = account(uid);
    std::optional<QString> email = existing ? existing->user.email() : std::nullopt;
    if (const QString claimed = claims.value(QLatin1String("email")).toString(); !claimed.isEmpty())
        email = claimed;
    // Signing in by token clears the anonymous mark, also on an account that signInAnonymously()
    // made.
    const CloudUser user(uid, email, false);
    beginSession(user, !existing, UsedToken{tokenHash, static_cast<qint64>(madeAt.toDouble())});
    co_return SignInResult{user, !existing};
}

void EmbeddedCloudAuth::signOut()
{
    if (!currentUser())
        return;
    // Throws when the file cannot be written, before the current user is changed: the user then
    // stays signed in and the listeners are not told.
    endSession();
    notifyStateListeners();
}

// A forced refresh skips the cache but not the session checks. The user need not be the current
// one, yet a user whose session was ended has no hash in the file and is refused.
QCoro::Task<QString> EmbeddedCloudAuth::idToken(const CloudUser &user, bool forceRefresh)
{
    const qint64 now = nowInSeconds();
    // A token signed at 1000 expires at 4600: at 4299 it has 301 seconds left and is reused, at
    // 4300 it has 300 and a new one is signed.
    if (!forceRefresh && m_cachedIdTokenUid == user.uid() && m_cachedIdTokenExpiry - now > idTokenRefreshMargin)
        co_return QString(m_cachedIdToken); // a copy: QCoro moves from a co_returned lvalue

    const std::optional<Account> stored = account(user.uid());
    if (!stored || stored->refreshTokenHash.isEmpty())
        throw CloudAuthError(tr("This user is signed out; sign in again."));
    const Keychain::ReadResult refreshToken = keychain().read(refreshTokenItem(user.uid()));
    // An unusable keychain says nothing about the session, so it gets its own error. A missing
    // refresh token, or one that does not match the stored hash, means the session is over.
    if (refreshToken.status == Keychain::Status::Unusable)
        throw CloudAuthError(tr("The keychain is unavailable, so the session cannot be refreshed."));
    if (refreshToken.status == Keychain::Status::NotFound || hashOf(refreshToken.value) != stored->refreshTokenHash)
        throw CloudAuthError(tr("The session of this user has ended; sign in again."));

    const qint64 expiry = now + idTokenLifetime.count();
    // The random "jti" makes two tokens signed within the same second differ, so a forced refresh
    // gives a new text.
    const QString token = JsonWebToken::sign(
        {
            {QStringLiteral("iss"), QStringLiteral("quillbox-embedded")},
            {QStringLiteral("sub"), user.uid()},
            {QStringLiteral("iat"), now},
            {QStringLiteral("exp"), expiry},
            {QStringLiteral("jti"), QString::fromLatin1(randomBytes(16).toHex())},
        },
        signingKey(idTokenKeyAccount));
    // There is room for one token. Its uid is kept beside it so that a request for another user
    // misses the cache instead of getting this user's token.
    m_cachedIdToken = token;
    m_cachedIdTokenExpiry = expiry;
    m_cachedIdTokenUid = user.uid();
    co_return token;
}

QCoro::Task<> EmbeddedCloudAuth::deleteCurrentUser()
{
    if (!currentUser())
        throw CloudAuthError(tr("No user is signed in."));
    endSession(SessionEnd::DeleteAccount);
    notifyStateListeners();
    co_return;
}

// The random "jti" keeps two tokens for the same user and second apart; with equal texts their
// hashes would match and the second would be refused as used. The lifetime must be above zero for
// signInWithCustomToken() to accept the token, and even a lifetime of an hour ends there after ten
// minutes because of the "iat" check.
QString EmbeddedCloudAuth::issueCustomToken(const QString &uid, std::chrono::seconds lifetime,
                                            const std::optional<QString> &email)
{
    const qint64 now = nowInSeconds();
    QJsonObject claims{
        {QStringLiteral("uid"), uid},
        {QStringLiteral("iat"), now},
        {QStringLiteral("exp"), now + lifetime.count()},
        {QStringLiteral("jti"), QString::fromLatin1(randomBytes(16).toHex())},
    };
    if (email)
        claims.insert(QStringLiteral("email"), *email);
    return JsonWebToken::sign(claims, signingKey(issuerKeyAccount));
}

// Opens the file on the first call and brings its tables up to date; later calls return the open
// connection at once.
QSqlDatabase &EmbeddedCloudAuth::database()
{
    if (m_file.isOpen())
        return m_file.database();
    if (const std::optional<SqliteConnection::Failure> failure = m_file.open())
        fail(failure->step, failure->reason);
    QSqlQuery query(m_file.database());
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        fail(QStringLiteral("be read"), query.lastError().text());
    // A new SQLite file reports version 0 and gets the three tables. In an older file IF NOT
    // EXISTS leaves the tables it has, with their rows, and adds the missing ones.
    if (query.value(0).toInt() < 2) {
        // Ends the read statement, which could otherwise still hold a lock on the file while the
        // schema is written.
        query.finish();
        static const char *const schema[] = {
            "CREATE TABLE IF NOT EXISTS accounts (uid TEXT PRIMARY KEY NOT NULL, email TEXT, "
            "is_anonymous INTEGER NOT NULL, created_at INTEGER NOT NULL, refresh_token_hash BLOB)",
            "CREATE TABLE IF NOT EXISTS session (id INTEGER PRIMARY KEY CHECK (id = 1), uid TEXT NOT NULL)",
            "CREATE TABLE IF NOT EXISTS taken_tokens (hash BLOB PRIMARY KEY NOT NULL, made_at INTEGER NOT NULL)",
            "PRAGMA user_version = 2",
        };
        if (const std::optional<SqliteConnection::Failure> failure = m_file.prepare(schema))
            fail(failure->step, failure->reason);
    }
    return m_file.database();
}

// Always throws, so callers need no return after it. The first argument completes the sentence, as
// in "could not be read".
void EmbeddedCloudAuth::fail(const QString &what, const QString &reason) const
{
    throw CloudAuthError(tr("The account store could not %1: %2").arg(what, reason));
}

Keychain &EmbeddedCloudAuth::keychain() const
{
    return m_keychain ? *m_keychain : Keychain::shared();
}

// Reads the key, or makes one when it is absent, unreadable or not 32 bytes long. A new key is
// returned only once it is stored: if it were not kept, the next call would make another, and
// tokens signed with the first would no longer verify.
QByteArray EmbeddedCloudAuth::signingKey(const char *account)
{
    const Keychain::ItemKey item = keychainItem(QString::fromLatin1(account));
    const Keychain::ReadResult stored = keychain().read(item);
    if (stored.status == Keychain::Status::Found && stored.value.size() == keySize)
        return stored.value;
    // A keychain that cannot vouch for a miss (a locked keyring) may still hide an older key. A new
    // one only ends the tokens signed with the old, which last minutes, while it keeps sign-in
    // possible wherever the keychain can store it (the private file beside a refusing keyring).
    const QByteArray key = randomBytes(keySize);
    if (!keychain().write(item, key))
        throw CloudAuthError(stored.status == Keychain::Status::Unusable
                                 ? tr("The keychain is unavailable, so no token can be signed or checked.")
                                 : tr("The keychain could not keep the signing key."));
    return key;
}

// A NULL email stays nullopt rather than turning into an empty string. A NULL hash comes back as
// an empty array, which idToken() and restoreSession() take to mean that the account has no
// session.
std::optional<EmbeddedCloudAuth::Account> EmbeddedCloudAuth::account(const QString &uid)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT email, is_anonymous, refresh_token_hash FROM accounts WHERE uid = ?"));
    query.addBindValue(uid);
    if (!query.exec())
        fail(QStringLiteral("be read"), query.lastError().text());
    if (!query.next())
        return std::nullopt;
    const QVariant email = query.value(0);
    return Account{
        CloudUser(uid, email.isNull() ? std::nullopt : std::optional(email.toString()), query.value(1).toBool()),
        query.value(2).toByteArray()};
}

// Clears old records before it looks, with the same limit as the "iat" check: at 10000, a record
// made at 9399 goes, while one made at 9400, whose token would still be fresh, stays. The token
// itself is recorded later, by beginSession().
bool EmbeddedCloudAuth::wasTaken(const QByteArray &tokenHash, qint64 now)
{
    QSqlQuery query(database());
    // Tokens too old to be taken anyway need no record.
    query.prepare(QStringLiteral("DELETE FROM taken_tokens WHERE made_at < ?"));
    query.addBindValue(now - customTokenFreshness);
    if (!query.exec())
        fail(QStringLiteral("be written"), query.lastError().text());
    query.prepare(QStringLiteral("SELECT 1 FROM taken_tokens WHERE hash = ?"));
    query.addBindValue(tokenHash);
    if (!query.exec())
        fail(QStringLiteral("be read"), query.lastError().text());
    return query.next();
}

// Works from the keychain to the file to memory. The refresh token is stored before its hash is
// committed, so the file does not point to a token that was never kept. The account, the end of
// the earlier session, the session row and the used token share one transaction, so a failure
// leaves none of them half done.
void EmbeddedCloudAuth::beginSession(const CloudUser &user, bool isNewAccount, const std::optional<UsedToken> &token)
{
    const std::optional<CloudUser> previous = currentUser();
    // 32 random bytes become 43 characters of URL-safe Base64 without padding. The hash is later
    // taken over this text, not over the raw bytes.
    const QByteArray refreshToken
        = randomBytes(keySize).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    if (!keychain().write(refreshTokenItem(user.uid()), refreshToken))
        throw CloudAuthError(tr("The keychain could not keep the new session."));

    QSqlDatabase &db = database();
    // Rolls the file back, takes the new token out of the keychain and throws through fail(), so
    // nothing after a call to it runs.
    const auto abandon = [&](const QString &reason) {
        db.rollback();
        keychain().remove(refreshTokenItem(user.uid()));
        fail(QStringLiteral("be written"), reason);
    };
    if (!db.transaction())
        abandon(db.lastError().text());
    QSqlQuery query(db);
    if (isNewAccount) {
        query.prepare(QStringLiteral("INSERT INTO accounts (uid, email, is_anonymous, created_at, refresh_token_hash) "
                                     "VALUES (?, ?, ?, ?, ?)"));
        query.addBindValue(user.uid());
        // A null QVariant is stored as NULL, which account() reads back as no email.
        query.addBindValue(user.email() ? QVariant(*user.email()) : QVariant());
        query.addBindValue(user.isAnonymous() ? 1 : 0);
        query.addBindValue(nowInSeconds());
        query.addBindValue(hashOf(refreshToken));
    } else {
        query.prepare(
            QStringLiteral("UPDATE accounts SET email = ?, is_anonymous = ?, refresh_token_hash = ? WHERE uid = ?"));
        query.addBindValue(user.email() ? QVariant(*user.email()) : QVariant());
        query.addBindValue(user.isAnonymous() ? 1 : 0);
        query.addBindValue(hashOf(refreshToken));
        query.addBindValue(user.uid());
    }
    if (!query.exec())
        abandon(query.lastError().text());
    // Without a hash the earlier user gets no more newly signed ID tokens. The same user signing
    // in again is left out, because this would erase the hash stored just above.
    if (previous && previous->uid() != user.uid()) {
        query.prepare(QStringLiteral("UPDATE accounts SET refresh_token_hash = NULL WHERE uid = ?"));
        query.addBindValue(previous->uid());
        if (!query.exec())
            abandon(query.lastError().text());
    }
    // The fixed id of 1 holds the table to one row, so the new user replaces the one recorded
    // before.
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO session (id, uid) VALUES (1, ?)"));
    query.addBindValue(user.uid());
    if (!query.exec())
        abandon(query.lastError().text());
    // The hash is the primary key, so a token that is already recorded makes the insert fail and
    // undoes the whole sign-in.
    if (token) {
        query.prepare(QStringLiteral("INSERT INTO taken_tokens (hash, made_at) VALUES (?, ?)"));
        query.addBindValue(token->hash);
        query.addBindValue(token->madeAt);
        if (!query.exec())
            abandon(query.lastError().text());
    }
    if (!db.commit())
        abandon(db.lastError().text());

    // Waits for the commit, since after a rollback the earlier user's session still needs its
    // token. Listeners are told last, when currentUser() already gives the new user.
    if (previous && previous->uid() != user.uid())
        keychain().remove(refreshTokenItem(previous->uid()));
    setCurrentUser(user);
    notifyStateListeners();
}

// Changes the keychain and memory only after the commit, so a failed write leaves the user signed
// in. With no current user, as when restoreSession() drops a session, just the session row goes.
// Telling the listeners is left to the caller.
void EmbeddedCloudAuth::endSession(SessionEnd end)
{
    const std::optional<CloudUser> user = currentUser();
    QSqlDatabase &db = database();
    if (!db.transaction())
        fail(QStringLiteral("be written"), db.lastError().text());
    QSqlQuery query(db);
    bool written = query.exec(QStringLiteral("DELETE FROM session"));
    if (written && user) {
        query.prepare(end == SessionEnd::DeleteAccount
                          ? QStringLiteral("DELETE FROM accounts WHERE uid = ?")
                          : QStringLiteral("UPDATE accounts SET refresh_token_hash = NULL WHERE uid = ?"));
        query.addBindValue(user->uid());
        written = query.exec();
    }
    if (!written || !db.commit()) {
        // Read before the rollback, which could replace the connection's last error.
        const QString reason = written ? db.lastError().text() : query.lastError().text();
        db.rollback();
        fail(QStringLiteral("be written"), reason);
    }
    if (user)
        keychain().remove(refreshTokenItem(user->uid()));
    setCurrentUser(std::nullopt);
}

// The lock covers m_currentUser alone, the one field that other threads read. Emptying the cache
// keeps a token of the ended session from being handed out, also when the same user signs in
// again.
void EmbeddedCloudAuth::setCurrentUser(const std::optional<CloudUser> &user)
{
    {
        const std::lock_guard lock(m_userMutex);
        m_currentUser = user;
    }
    m_cachedIdToken.clear();
    m_cachedIdTokenExpiry = 0;
    m_cachedIdTokenUid.clear();
}

void EmbeddedCloudAuth::restoreSession()
{
    // Without its file nobody has signed in here yet; the first sign-in makes it.
    if (!QFileInfo::exists(m_file.path()))
        return;
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("SELECT uid FROM session WHERE id = 1")))
        fail(QStringLiteral("be read"), query.lastError().text());
    if (!query.next())
        return;
    const std::optional<Account> stored = account(query.value(0).toString());
    // A session whose refresh token the keychain no longer has cannot give tokens: it is over.
    if (!stored || stored->refreshTokenHash.isEmpty()
        || keychain().read(refreshTokenItem(stored->user.uid())).status == Keychain::Status::NotFound) {
        endSession();
        return;
    }
    // Also reached when the keychain is unusable: that does not prove the refresh token lost, so
    // the user is kept and idToken() reports the trouble when a token is needed.
    setCurrentUser(stored->user);
}

} // namespace quillbox
