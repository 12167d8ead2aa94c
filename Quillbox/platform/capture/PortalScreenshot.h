#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace quillbox {

// A screenshot the desktop takes through the XDG desktop portal's Screenshot interface, interactive, so
// that the desktop's own picker lets the user choose what to take. It sees every window, those of native
// Wayland applications too, which an X11 client of Xwayland cannot grab. One request per object. GUI
// thread only.
class PortalScreenshot : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(PortalScreenshot)

public:
    enum class Outcome {
        taken,
        // The user cancelled, the desktop refused, the portal went away or its picture could not be read.
        cancelled,
        // No portal answers on the bus, or it offers no Screenshot.
        unavailable,
    };
    struct Result {
        Outcome outcome = Outcome::unavailable;
        // The picture, in its own pixels; null unless taken.
        QImage image;
    };

    explicit PortalScreenshot(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~PortalScreenshot() override;

    // Asks the portal and waits, without blocking, for the user and the desktop.
    QCoro::Task<Result> take();

Q_SIGNALS:
    void finished();

private Q_SLOTS:
    void handleResponse(uint response, const QVariantMap &results);
    void portalVanished();

private:
    void listenOn(const QString &requestPath);
    void finish(Result result);

    QDBusConnection m_bus;
    QString m_requestPath;
    std::optional<Result> m_result;
};

} // namespace quillbox
