#pragma once

#include "Quillbox/core/Logger.h"
#include "Quillbox/platform/cloud/CloudAuth.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace quillbox {

class SignInConfirmation;

// Sign-in through the web page and the deep link it hands back, and the session switch that keeps
// the local store holding the data of the signed-in account only. GUI thread only; the state it
// keeps is process-wide.
class SessionService
{
public:
    // In the application-group suite: the user id whose data the local store holds; "" after a
    // sign-out; missing before the first sign-in.
    static constexpr auto lastActiveUidKey = "session.lastActiveUid";
    static constexpr auto deepLinkScheme = "quillbox";
    static constexpr auto deepLinkHost = "signin";
    // A sign-in link that arrives this soon after the program opened the web sign-in page is taken
    // at once; any other asks the user first.
    static constexpr std::chrono::minutes signInPageWindow{10};

    SessionService() = delete;

    static const Logger &logger();

    // quillbox://signin?token=<custom token>: true when taken as a sign-in link, whose sign-in then
    // starts at the next event-loop turn. The token is never logged.
    static bool handleDeepLink(const QUrl &url);
    // https://<web host>/signin?app=1; an empty URL, logged and reported, when the web host setting
    // does not make a valid address.
    static QUrl webSignInURL();
    // Opens the web sign-in page in the browser, so the link it hands back is taken without asking.
    static bool openWebSignInPage();

    // The process-wide authentication-state listener: starts the session switch for the user.
    static void handleAuthStateChange(CloudAuth &auth, const std::optional<CloudUser> &user);
    static QCoro::Task<bool> signInWithCustomToken(QString token);
    static void recordSignInEvents(const CloudAuth::SignInResult &result);
    // Wipes the local user data when another account's data is stored, stores the id and starts
    // the cloud sync. An absent or empty id does nothing.
    static QCoro::Task<> switchSession(std::optional<QString> uid);
    // Pulls the library, the history and the activity counters, unless a sync is running. When the
    // stored account changes during a pull, what that pull wrote is dropped with a wipe and the
    // sync runs again for the account now stored.
    static QCoro::Task<> startCloudSyncOnce();
    static bool isCloudSyncRunning();

    static QString lastActiveUid();
    static void setLastActiveUid(const QString &uid);

    // Kept alive by the installer; without one, links the program did not ask for are declined.
    static void setSignInConfirmation(SignInConfirmation *confirmation);

private:
    static QCoro::Task<> takeSignInLink(QString token, bool expected);
    static bool consumeSignInPageWindow();
};

} // namespace quillbox
