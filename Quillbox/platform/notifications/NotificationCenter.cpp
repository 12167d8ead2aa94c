/*
 * Hands posted notifications to the connected observers by emitting one signal on a single
 * instance, created on first use.
 */
#include "Quillbox/platform/notifications/NotificationCenter.h"

namespace quillbox {

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::post(const QString &name, const QObject *object, const QVariantMap &userInfo)
{
    Q_EMIT posted(name, object, userInfo);
}

} // namespace quillbox
