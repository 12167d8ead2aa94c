/*
 * Drives one screenshot request over D-Bus as a coroutine. take() subscribes to the request's
 * Response signal, sends the call, and then sleeps until an answer is stored. Answers come from
 * two slots, one for the portal's response and one for the portal leaving the bus; both end in
 * finish(), which stores the result and wakes take(). The stored result is never cleared and the
 * first one wins, so later events change nothing.
 */
#include "Quillbox/platform/capture/PortalScreenshot.h"

#include "Quillbox/platform/display/DesktopPortal.h"

#include <QCoroSignal>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>
#include <QUuid>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(portalLog, "Quillbox.Capture.Portal")

const QString portalService = DesktopPortal::service();
const QString portalPath = DesktopPortal::path();
const QString screenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString requestInterface = DesktopPortal::requestInterface();

// The portal's answers: 0 the picture was taken, 1 the user cancelled, 2 anything else (refused, failed).
constexpr uint responseSuccess = 0;
constexpr uint responseCancelled = 1;

} // namespace

PortalScreenshot::PortalScreenshot(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

PortalScreenshot::~PortalScreenshot()
{
    // The path stays empty until listenOn() has run, so an object whose take() found no bus has
    // nothing to unsubscribe.
    if (!m_requestPath.isEmpty())
        m_bus.disconnect(portalService, m_requestPath, requestInterface, QStringLiteral("Response"), this,
                         SLOT(handleResponse(uint, QVariantMap)));
}

QCoro::Task<PortalScreenshot::Result> PortalScreenshot::take()
{
    // Leaves before anything is subscribed or sent; the caller may then try another way to take
    // the picture.
    if (!m_bus.isConnected())
        co_return Result{Outcome::unavailable, {}};
    // The request's object is named after this connection and a token of ours, so its answer is heard
    // even when it comes before the call's reply.
    const QString token = QStringLiteral("quillbox") + QUuid::createUuid().toString(QUuid::Id128);
    listenOn(DesktopPortal::requestPath(m_bus, token));
    // A portal that exits after accepting the call would never send a Response, and take() would
    // wait forever without this watcher.
    auto *watcher = new QDBusServiceWatcher(portalService, m_bus, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, &PortalScreenshot::portalVanished);

    QDBusMessage call
        = QDBusMessage::createMethodCall(portalService, portalPath, screenshotInterface, QStringLiteral("Screenshot"));
    // The handle_token must be the same token that went into the path subscribed above, or the
    // answer would arrive on another path.
    call << QString()
         << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("interactive"), true},
                        {QStringLiteral("modal"), true}};
    // The object may be destroyed while the coroutine is suspended, so members are touched after a
    // wait only once this pointer has been checked.
    const QPointer<PortalScreenshot> self(this);
    // The -1 selects the default D-Bus timeout. It limits the wait for the call's reply, not the
    // user's time in the picker, which ends with the Response signal.
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call, -1), this);
    co_await qCoro(pending, &QDBusPendingCallWatcher::finished);
    if (!self)
        co_return Result{Outcome::cancelled, {}};
    const QDBusMessage reply = pending->reply();
    pending->deleteLater();
    // The Response or the portal's exit can come before the reply; that result then counts,
    // whatever the reply says.
    if (m_result)
        co_return *m_result;
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCInfo(portalLog).noquote() << "The desktop portal takes no screenshot:" << reply.errorName()
                                    << reply.errorMessage();
        co_return Result{Outcome::unavailable, {}};
    }
    // Portals older than the naming rule answer with a request object of their own choosing.
    const QList<QVariant> arguments = reply.arguments();
    const QString handle = arguments.isEmpty() ? QString() : arguments.first().value<QDBusObjectPath>().path();
    if (!handle.isEmpty() && handle != m_requestPath)
        listenOn(handle);
    // Waiting for finished() when the result is already stored would hang, since the signal is
    // emitted once.
    if (!m_result)
        co_await qCoro(this, &PortalScreenshot::finished);
    if (!self)
        co_return Result{Outcome::cancelled, {}};
    co_return *m_result;
}

// Follows one request path at a time: the old subscription is dropped with the same arguments that
// made it, before the path is overwritten.
void PortalScreenshot::listenOn(const QString &requestPath)
{
    if (!m_requestPath.isEmpty())
        m_bus.disconnect(portalService, m_requestPath, requestInterface, QStringLiteral("Response"), this,
                         SLOT(handleResponse(uint, QVariantMap)));
    m_requestPath = requestPath;
    // Heard only from the portal's own connection: nobody else on the bus can hand a picture over.
    m_bus.connect(portalService, m_requestPath, requestInterface, QStringLiteral("Response"), this,
                  SLOT(handleResponse(uint, QVariantMap)));
}

void PortalScreenshot::handleResponse(uint response, const QVariantMap &results)
{
    if (m_result)
        return;
    // Answers 1 and 2 both become cancelled and differ only in the log, so a refusal is not
    // mistaken for an absent portal.
    if (response != responseSuccess) {
        qCInfo(portalLog) << (response == responseCancelled ? "The screenshot was cancelled"
                                                            : "The desktop did not take the screenshot");
        finish({Outcome::cancelled, {}});
        return;
    }
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    QImage image;
    // A missing or non-local address leaves the image null, which the next check handles together
    // with a file that fails to load.
    if (uri.isLocalFile())
        image.load(uri.toLocalFile());
    if (image.isNull()) {
        qCWarning(portalLog) << "The desktop's screenshot could not be read";
        finish({Outcome::cancelled, {}});
        return;
    }
    finish({Outcome::taken, std::move(image)});
}

void PortalScreenshot::portalVanished()
{
    if (m_result)
        return;
    qCWarning(portalLog) << "The desktop portal went away before it answered";
    finish({Outcome::cancelled, {}});
}

void PortalScreenshot::finish(Result result)
{
    // Stored before the signal, because take() reads m_result as soon as it wakes.
    m_result = std::move(result);
    Q_EMIT finished();
}

} // namespace quillbox
