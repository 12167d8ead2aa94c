/*
 * Posts account events on the default notification centre, with their details in a map. Login and
 * registration share one notification and differ only in the eventName value, while identification
 * has a notification of its own.
 */
#include "Quillbox/store/AppEventsService.h"

#include "Quillbox/platform/notifications/NotificationCenter.h"

namespace quillbox {

const AppEventsService &AppEventsService::shared()
{
    // Created on first use; C++ guarantees a single initialisation even when threads race for it.
    static const AppEventsService service;
    return service;
}

void AppEventsService::postIdentify(const QString &userID, const std::optional<QString> &email) const
{
    QVariantMap userInfo{{QStringLiteral("userID"), userID}};
    if (email && !email->isEmpty())
        userInfo.insert(QStringLiteral("email"), *email);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(identifyNotification), this, userInfo);
}

void AppEventsService::postLogin() const
{
    postEvent(QStringLiteral("login"));
}

void AppEventsService::postRegistration() const
{
    postEvent(QStringLiteral("registration"));
}

void AppEventsService::postEvent(const QString &eventName) const
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(eventNotification), this,
                                             {{QStringLiteral("eventName"), eventName}});
}

} // namespace quillbox
