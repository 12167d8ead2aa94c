/*
 * Turns sign-in links into sign-ins, and account changes into a switched local store and a cloud
 * sync. A link runs from handleDeepLink through takeSignInLink to signInWithCustomToken; the
 * switch runs separately, from handleAuthStateChange through switchSession to startCloudSyncOnce.
 * The two paths share file-level state without locks, which relies on everything running on the
 * GUI thread. Flags held across suspensions keep a second question or a second sync from starting.
 */
#include "Quillbox/store/SessionService.h"

#include "Quillbox/platform/bundle/InfoDictionary.h"
#include "Quillbox/platform/cloud/CloudAuthError.h"
#include "Quillbox/platform/concurrency/MainQueue.h"
#include "Quillbox/platform/concurrency/Scheduler.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/platform/workspace/URLOpener.h"
#include "Quillbox/store/AppEventsService.h"
#include "Quillbox/store/CoreDataController.h"
#include "Quillbox/store/RecentWordController.h"
#include "Quillbox/store/SignInConfirmation.h"
#include "Quillbox/store/TranslationActivityController.h"
#include "Quillbox/store/WordController.h"

#include <QUrlQuery>

#include <functional>

namespace quillbox {

namespace {
bool s_isCloudSyncRunning = false;
// Counts the changes of the stored account, so a running sync can tell that one happened.
quint64 s_sessionGeneration = 0;
// Set when the sign-in page is opened; the next accepted link clears it, in time or not.
std::optional<QDateTime> s_signInPageOpenedAt;
SignInConfirmation *s_confirmation = nullptr;
// One question at a time: a burst of links must not stack up dialogs.
bool s_isConfirming = false;
} // namespace

const Logger &SessionService::logger()
{
    static const Logger logger(QStringLiteral("SessionService"));
    return logger;
}

bool SessionService::handleDeepLink(const QUrl &url)
{
    if (url.scheme() != QLatin1String(deepLinkScheme) || url.host() != QLatin1String(deepLinkHost))
        return false;
    if (!url.isValid() || !url.hasQuery())
        return false;
    const QList<std::pair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    // The first token item decides: token=&token=x is refused because the first one is empty.
    const auto token = std::find_if(items.begin(), items.end(),
                                    [](const auto &item) { return item.first == QLatin1String("token"); });
    if (token == items.end() || token->second.isEmpty())
        return false;

    // Comes after the checks above, so a malformed link does not use up the window.
    const bool expected = consumeSignInPageWindow();
    logger().info(expected ? QStringLiteral("Taking the sign-in link the web sign-in page sent")
                           : QStringLiteral("Taking a sign-in link the program did not ask for; asking first"));
    // The lambda and then the coroutine hold their own copies of the token, as items is gone by
    // the time they run.
    MainQueue::post([token = token->second, expected]() { takeSignInLink(token, expected); });
    return true;
}

QUrl SessionService::webSignInURL()
{
    // The parts are checked after parsing the whole address. A setting of web/x gives the path
    // /x/signin and is refused; web:8080 passes, since a port changes none of the tested parts.
    const QString host = InfoDictionary::main().webHost();
    const QUrl url(QStringLiteral("https://") + host + QStringLiteral("/signin?app=1"), QUrl::StrictMode);
    // A host with a path, query, fragment or user part of its own would move the page elsewhere.
    if (host.isEmpty() || !url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()
        || url.path() != QLatin1String("/signin") || url.query() != QLatin1String("app=1") || url.hasFragment()) {
        logger().logAndReport(QStringLiteral("The web host setting does not make a sign-in address:"), host);
        return {};
    }
    return url;
}

bool SessionService::openWebSignInPage()
{
    const QUrl url = webSignInURL();
    if (url.isEmpty())
        return false;
    // Recorded first: the browser may hand the link back before the call returns.
    s_signInPageOpenedAt = Scheduler::shared().now();
    if (!URLOpener::shared().openURL(url)) {
        // A leftover time would let the next link in without a question although no page was
        // opened.
        s_signInPageOpenedAt.reset();
        logger().error(QStringLiteral("No browser took the web sign-in page"));
        return false;
    }
    return true;
}

// A link taken at once uses up the window: only the page the program opened is expected to answer.
bool SessionService::consumeSignInPageWindow()
{
    if (!s_signInPageOpenedAt)
        return false;
    // The window is 600000 ms, inclusive: a link after 600001 ms is late. A negative value, from a
    // clock set back, does not count as in time either.
    const qint64 elapsed = s_signInPageOpenedAt->msecsTo(Scheduler::shared().now());
    s_signInPageOpenedAt.reset();
    return elapsed >= 0 && elapsed <= std::chrono::milliseconds(signInPageWindow).count();
}

QCoro::Task<> SessionService::takeSignInLink(QString token, bool expected)
{
    if (!expected) {
        if (s_isConfirming) {
            logger().info(QStringLiteral("A sign-in link arrived while another waits for an answer; dropped"));
            co_return;
        }
        bool confirmed = false;
        if (s_confirmation) {
            // Held across the wait, during which the event loop can deliver further links.
            s_isConfirming = true;
            confirmed = co_await s_confirmation->confirmSignIn();
            s_isConfirming = false;
        }
        if (!confirmed) {
            logger().info(QStringLiteral("The sign-in link was declined"));
            co_return;
        }
    }
    co_await signInWithCustomToken(std::move(token));
}

// Copies only the uid and leaves the switch to the main queue. A sign-out posts no uid, which
// switchSession ignores.
void SessionService::handleAuthStateChange(CloudAuth &, const std::optional<CloudUser> &user)
{
    std::optional<QString> uid;
    if (user)
        uid = user->uid();
    MainQueue::post([uid]() { switchSession(uid); });
}

// Does not switch the session itself; that follows from handleAuthStateChange. Events are recorded
// only after a successful sign-in.
QCoro::Task<bool> SessionService::signInWithCustomToken(QString token)
{
    CloudAuth::SignInResult result;
    try {
        result = co_await CloudAuth::shared().signInWithCustomToken(token);
    } catch (const CloudAuthError &error) {
        logger().logAndReport(QStringLiteral("Custom-token sign-in failed: ") + error.description());
        co_return false;
    }
    recordSignInEvents(result);
    co_return true;
}

void SessionService::recordSignInEvents(const CloudAuth::SignInResult &result)
{
    const AppEventsService &events = AppEventsService::shared();
    events.postIdentify(result.user.uid(), result.user.email());
    events.postLogin();
    if (result.isNewUser)
        events.postRegistration();
}

QCoro::Task<> SessionService::switchSession(std::optional<QString> uid)
{
    if (!uid || uid->isEmpty())
        co_return;
    const QString stored = lastActiveUid();
    // Stored A with new uid B wipes; an empty stored id or the same uid does not. The wipe
    // precedes storing the new id, otherwise an interruption in between would leave A's data under
    // B's id.
    if (!stored.isEmpty() && stored != *uid)
        CoreDataController::wipeUserScopedData();
    setLastActiveUid(*uid);
    co_await startCloudSyncOnce();
}

QCoro::Task<> SessionService::startCloudSyncOnce()
{
    if (s_isCloudSyncRunning)
        co_return;
    // Set before the first suspension, so a call made during a pull returns at once; the running
    // loop picks up a changed account by itself.
    s_isCloudSyncRunning = true;

    // Kept as functions, not tasks: a QCoro task starts running when created, which would launch
    // the pulls together.
    const std::function<QCoro::Task<>()> pulls[] = {
        [] { return WordController::shared().syncWordsWithCloud(); },
        [] { return RecentWordController::shared().syncRecentWordsWithCloud(); },
        [] { return TranslationActivityController::shared().syncActivitiesWithCloud(); },
    };
    bool again = true;
    while (again) {
        again = false;
        // The counter catches what the uid alone would miss: going from A to B and back to A
        // during a pull leaves the uid equal but raises the count by 2, and the data wiped on the
        // way must be pulled again.
        const quint64 generation = s_sessionGeneration;
        const QString uid = lastActiveUid();
        for (const auto &pull : pulls) {
            co_await pull();
            if (s_sessionGeneration == generation)
                continue;
            // The account changed while the pull ran: what it wrote may be the previous account's.
            if (lastActiveUid() != uid) {
                logger().info(QStringLiteral("The account changed during the cloud sync; dropping what it pulled"));
                CoreDataController::wipeUserScopedData();
            }
            // Starts over from the first pull for the account now stored; after a sign-out the id
            // is empty and the loop ends.
            again = !lastActiveUid().isEmpty();
            break;
        }
    }
    s_isCloudSyncRunning = false;
}

bool SessionService::isCloudSyncRunning()
{
    return s_isCloudSyncRunning;
}

QString SessionService::lastActiveUid()
{
    return UserDefaults::appGroupDefaults().stringValue(QString::fromLatin1(lastActiveUidKey));
}

void SessionService::setLastActiveUid(const QString &uid)
{
    UserDefaults &defaults = UserDefaults::appGroupDefaults();
    const QString key = QString::fromLatin1(lastActiveUidKey);
    // Storing the same uid again does not count, so a repeated notification leaves a running sync
    // alone. A missing key counts as a change even when the new uid is empty.
    if (!defaults.contains(key) || defaults.stringValue(key) != uid)
        ++s_sessionGeneration;
    defaults.setValue(key, uid);
}

void SessionService::setSignInConfirmation(SignInConfirmation *confirmation)
{
    s_confirmation = confirmation;
}

} // namespace quillbox
