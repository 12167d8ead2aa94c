/*
 * Mirrors the cloud sign-in state into properties and ends the session on request or when the
 * Apple ID credential is gone. The constructor registers a state listener, then starts the
 * credential check; each report from the listener goes through applyAuthState, which signals only
 * real changes. signOut leaves the properties alone: they change when the listener next reports.
 */
#include "Quillbox/store/AuthenticationViewModel.h"

#include "Quillbox/platform/authservices/AppleIDProvider.h"
#include "Quillbox/platform/cloud/CloudAuthError.h"
#include "Quillbox/platform/concurrency/MainQueue.h"
#include "Quillbox/platform/notifications/NotificationCenter.h"
#include "Quillbox/store/AppEventsService.h"
#include "Quillbox/store/CoreDataController.h"
#include "Quillbox/store/SessionService.h"

namespace quillbox {

namespace {
const QString appleProviderId = QStringLiteral("apple.com");
}

AuthenticationViewModel::AuthenticationViewModel(QObject *parent)
    : QObject(parent)
    , m_logger(QStringLiteral("AuthenticationViewModel"))
{
    // Virtual calls made in a constructor run this class's versions, so an override in a subclass
    // is not reached from here.
    startAuthStateListener();
    checkAppleCredentialState();
}

AuthenticationViewModel::~AuthenticationViewModel()
{
    // The handle belongs to the service it was registered with, so it is given back to that one
    // and only while it still exists.
    if (m_authStateHandler && m_auth)
        m_auth->removeStateListener(*m_authStateHandler);
}

std::optional<CloudAuth::ListenerHandle> AuthenticationViewModel::authStateHandler() const
{
    return m_authStateHandler;
}

std::optional<CloudUser> AuthenticationViewModel::user() const
{
    return m_user;
}

QString AuthenticationViewModel::displayName() const
{
    return m_displayName;
}

const Logger &AuthenticationViewModel::logger() const
{
    return m_logger;
}

void AuthenticationViewModel::startAuthStateListener()
{
    if (m_authStateHandler)
        return;
    m_auth = &CloudAuth::shared();
    m_authStateHandler = m_auth->addStateListener(
        [self = QPointer<AuthenticationViewModel>(this)](CloudAuth &, const std::optional<CloudUser> &user) {
            if (self)
                self->applyAuthState(user);
        });
}

void AuthenticationViewModel::applyAuthState(const std::optional<CloudUser> &user)
{
    // A slot on userChanged still reads the previous display name, which is updated below and has
    // its own signal.
    if (m_user != user) {
        m_user = user;
        Q_EMIT userChanged();
    }
    // An anonymous user is stored like any other but is not identified to the event bus and has an
    // empty display name. Identification is posted on each signed-in report, even when the user is
    // unchanged.
    const bool signedIn = user && !user->isAnonymous();
    if (signedIn)
        AppEventsService::shared().postIdentify(user->uid(), user->email());
    const QString displayName = signedIn ? user->email().value_or(QString()) : QString();
    if (m_displayName != displayName) {
        m_displayName = displayName;
        Q_EMIT displayNameChanged();
    }
}

void AuthenticationViewModel::checkAppleCredentialState()
{
    const std::optional<CloudUser> current = CloudAuth::shared().currentUser();
    if (!current)
        return;
    // Held in a local because the iterator found below points into this list.
    const QList<CloudUser::ProviderInfo> providers = current->providerData();
    const auto apple = std::find_if(providers.begin(), providers.end(), [](const CloudUser::ProviderInfo &info) {
        return info.providerId == appleProviderId;
    });
    if (apple == providers.end())
        return;
    // The Apple user id is copied into the closure, as the provider list is gone when the posted
    // call runs.
    MainQueue::post([self = QPointer<AuthenticationViewModel>(this), appleUserID = apple->uid]() {
        signOutWhenAppleCredentialIsGone(self, appleUserID);
    });
}

// Static, with arguments by value, because the coroutine can outlive both the posted call and the
// view model; its frame keeps its own copies. A QCoro task starts at once, so the caller need not
// await it.
QCoro::Task<> AuthenticationViewModel::signOutWhenAppleCredentialIsGone(QPointer<AuthenticationViewModel> self,
                                                                        QString appleUserID)
{
    using State = AppleIDProvider::CredentialState;
    const std::optional<State> state = co_await AppleIDProvider::shared().credentialState(appleUserID);
    // The view model may have gone during the await. An absent state equals neither value, so
    // without an answer the user stays signed in.
    if (self && (state == State::Revoked || state == State::NotFound))
        self->signOut();
}

void AuthenticationViewModel::signOut()
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(AppEventsService::logoutNotification),
                                             &AppEventsService::shared());
    // The local steps come before the service call, so an error thrown there cannot leave the
    // stored account id in place.
    CoreDataController::wipeUserScopedData();
    SessionService::setLastActiveUid(QString());
    try {
        CloudAuth::shared().signOut();
    } catch (const CloudAuthError &error) {
        m_logger.logAndReport(QStringLiteral("Auth SignOut"), error.description());
    }
}

} // namespace quillbox
