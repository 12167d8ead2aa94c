#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace quillbox {

// The process's default notification centre: a poster names a notification, passes the object it
// is about and a user-information dictionary, and every connected observer gets it at once on the
// poster's thread. It keeps nothing.
class NotificationCenter : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(NotificationCenter)

public:
    static NotificationCenter &defaultCenter();

    void post(const QString &name, const QObject *object, const QVariantMap &userInfo = {});

Q_SIGNALS:
    void posted(const QString &name, const QObject *object, const QVariantMap &userInfo);

private:
    NotificationCenter() = default;
};

} // namespace quillbox
