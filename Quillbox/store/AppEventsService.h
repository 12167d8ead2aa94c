#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace quillbox {

// The in-process analytics event bus: account events are posted on the default notification centre
// with the shared instance as their object. Stateless; posting cannot fail.
class AppEventsService : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(AppEventsService)

public:
    static constexpr auto identifyNotification = "AppEventsService.identifyNotification";
    static constexpr auto eventNotification = "AppEventsService.eventNotification";
    // Posted by the sign-out itself, with the shared instance as object and no user information.
    static constexpr auto logoutNotification = "AppEventsService.logoutNotification";

    static const AppEventsService &shared();

    // "userID" always; "email" only when one is given and it is not empty.
    void postIdentify(const QString &userID, const std::optional<QString> &email) const;
    void postLogin() const;
    void postRegistration() const;

private:
    AppEventsService() = default;

    void postEvent(const QString &eventName) const;
};

} // namespace quillbox
