#include "Quillbox/platform/network/QtNetworkTransfer.h"

#include "Quillbox/platform/network/QtNetworkErrors.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace quillbox {

namespace {

QNetworkAccessManager *manager()
{
    // Lives for the process: tearing it down at exit while its network thread still winds down a
    // finished transfer would lose that transfer's objects.
    static QNetworkAccessManager *const manager = new QNetworkAccessManager();
    return manager;
}

} // namespace

QtNetworkTransfer::QtNetworkTransfer(const URLRequest &request)
{
    QNetworkRequest networkRequest(request.url);
    for (const URLRequest::Header &header : request.headers)
        networkRequest.setRawHeader(header.first, header.second);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                request.redirects == URLRequest::Redirects::SameOrigin
                                    ? QNetworkRequest::SameOriginRedirectPolicy
                                    : QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = manager()->sendCustomRequest(networkRequest, request.method, request.body);
}

QtNetworkTransfer::~QtNetworkTransfer()
{
    setActivityHandler({});
    const std::optional<int> status = statusCode();
    if (!m_reply->isFinished() && !(status && *status >= 400))
        m_reply->abort();
    m_reply->deleteLater();
}

std::optional<int> QtNetworkTransfer::statusCode() const
{
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

std::optional<QByteArray> QtNetworkTransfer::rawHeader(const QByteArray &name) const
{
    if (!m_reply->hasRawHeader(name))
        return std::nullopt;
    return m_reply->rawHeader(name);
}

qint64 QtNetworkTransfer::bytesAvailable() const
{
    return m_reply->bytesAvailable();
}

QByteArray QtNetworkTransfer::readAll()
{
    return m_reply->readAll();
}

bool QtNetworkTransfer::isFinished() const
{
    return m_reply->isFinished();
}

std::optional<int> QtNetworkTransfer::transportFailure() const
{
    const QNetworkReply::NetworkError error = m_reply->error();
    // Qt files a 400 answer under an invalid operation, which also names protocol failures: with a
    // status, it is the answer.
    const bool classifiesStatus = error == QNetworkReply::ProtocolInvalidOperationError && statusCode();
    if (!m_reply->isFinished() || classifiesStatus || !QtNetworkErrors::isTransportFailure(error))
        return std::nullopt;
    return QtNetworkErrors::codeFor(error);
}

bool QtNetworkTransfer::finishedWithoutError() const
{
    return m_reply->isFinished() && m_reply->error() == QNetworkReply::NoError;
}

void QtNetworkTransfer::limitReadBuffer(qint64 size)
{
    // Its network thread hears of the bound only once the reply has started, which Qt does at the
    // next turn of the event loop: the bound follows it there, before any data.
    QMetaObject::invokeMethod(
        m_reply,
        [reply = QPointer<QNetworkReply>(m_reply), size] {
            if (reply)
                reply->setReadBufferSize(size);
        },
        Qt::QueuedConnection);
}

void QtNetworkTransfer::setActivityHandler(std::function<void()> handler)
{
    for (QMetaObject::Connection &connection : m_connections)
        QObject::disconnect(connection);
    if (!handler)
        return;
    m_connections[0] = QObject::connect(m_reply, &QNetworkReply::readyRead, handler);
    m_connections[1] = QObject::connect(m_reply, &QNetworkReply::metaDataChanged, handler);
    m_connections[2] = QObject::connect(m_reply, &QNetworkReply::finished, handler);
}

} // namespace quillbox

quillbox::NetworkTransfer *quillbox_start_network_transfer(const quillbox::URLRequest &request)
{
    return new quillbox::QtNetworkTransfer(request);
}
