#include "Quillbox/platform/accessibility/AtspiSession.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusReply>

#include <atspi/atspi.h>

namespace quillbox {

namespace {
// Milliseconds: the first call that may start the registry.
constexpr int kStartupTimeout = 5000;
} // namespace

bool AtspiSession::ensure()
{
    static const bool connected = [] {
        const int result = atspi_init();
        // 1 means it was already initialised by another part of this process.
        if (result != 0 && result != 1)
            return false;
        atspi_set_timeout(callTimeout, kStartupTimeout);
        return true;
    }();
    return connected;
}

std::optional<QDBusConnection> AtspiSession::bus()
{
    // Never destroyed: replies may still be under way when the process ends.
    static const auto *const connection = new std::optional<QDBusConnection>([]() -> std::optional<QDBusConnection> {
        QString address = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
        if (address.isEmpty()) {
            // The bus launcher's answer, as every client of the bus asks for it.
            const QDBusMessage call
                = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                 QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
            const QDBusReply<QString> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kStartupTimeout);
            if (!reply.isValid() || reply.value().isEmpty())
                return std::nullopt;
            address = reply.value();
        }
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("quillbox-accessibility-reads"));
        if (!bus.isConnected())
            return std::nullopt;
        return bus;
    }());
    return *connection;
}

bool AtspiSession::isOwnProcess(qint64 pid)
{
    return pid == QCoreApplication::applicationPid();
}

} // namespace quillbox
