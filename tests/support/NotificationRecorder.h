#pragma once

#include "Quillbox/platform/notifications/NotificationCenter.h"

#include <QList>

#include <functional>

namespace quillbox::test {

// Everything posted on the default notification centre while it lives; an optional probe runs at
// each post, so a test can see the state the poster was in.
class NotificationRecorder
{
public:
    struct Posted {
        QString name;
        const QObject *object = nullptr;
        QVariantMap userInfo;
    };

    explicit NotificationRecorder(std::function<void(const QString &name)> probe = {})
        : m_probe(std::move(probe))
    {
        m_connection = QObject::connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted,
                                        [this](const QString &name, const QObject *object, const QVariantMap &info) {
                                            m_posted.append({name, object, info});
                                            if (m_probe)
                                                m_probe(name);
                                        });
    }
    ~NotificationRecorder() { QObject::disconnect(m_connection); }
    NotificationRecorder(const NotificationRecorder &) = delete;
    NotificationRecorder &operator=(const NotificationRecorder &) = delete;

    const QList<Posted> &posted() const { return m_posted; }
    QStringList names() const
    {
        QStringList names;
        for (const Posted &posted : m_posted)
            names.append(posted.name);
        return names;
    }

private:
    std::function<void(const QString &)> m_probe;
    QMetaObject::Connection m_connection;
    QList<Posted> m_posted;
};

} // namespace quillbox::test
