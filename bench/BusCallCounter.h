#pragma once

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QMap>
#include <QProcess>
#include <QString>

#include <cstdio>
#include <optional>

namespace quillbox::bench {

// The method calls one service receives on a bus, by member, while a dbus-monitor runs.
class BusCallCounter
{
public:
    BusCallCounter(QString busAddress, QString service)
        : m_busAddress(std::move(busAddress))
        , m_service(std::move(service))
    {
    }

    // The accessibility bus's address; none, with a line on stderr, without one.
    static std::optional<QString> accessibilityBusAddress()
    {
        QDBusInterface launcher(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                QStringLiteral("org.a11y.Bus"), QDBusConnection::sessionBus());
        const QDBusReply<QString> address = launcher.call(QStringLiteral("GetAddress"));
        if (!address.isValid()) {
            std::fprintf(stderr, "no accessibility bus\n");
            return std::nullopt;
        }
        return address.value();
    }

    bool start()
    {
        m_monitor.start(QStringLiteral("dbus-monitor"),
                        {QStringLiteral("--address"), m_busAddress, QStringLiteral("--profile")});
        if (!m_monitor.waitForStarted(5000))
            return false;
        // Its first line tells it is listening.
        return m_monitor.waitForReadyRead(5000);
    }

    QMap<QString, int> stop()
    {
        m_monitor.terminate();
        m_monitor.waitForFinished(5000);
        QMap<QString, int> calls;
        for (const QByteArray &line : m_monitor.readAll().split('\n')) {
            // mc <time> <serial> <sender> <destination> <path> <interface> <member>
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() >= 8 && fields.at(0) == "mc" && QString::fromUtf8(fields.at(4)) == m_service)
                ++calls[QString::fromUtf8(fields.at(7))];
        }
        return calls;
    }

private:
    QString m_busAddress;
    QString m_service;
    QProcess m_monitor;
};

} // namespace quillbox::bench
