/*
 * Sends a request through the shared URLSession and turns the answer into a Reply, waiting and
 * sending again while the retry rules allow. An HTTP error comes back as a Reply with its error
 * fields filled, while a transport failure leaves as the thrown URLError. jsonRequest builds
 * requests that send can take, and emulatorHost vets an address from the environment before a
 * caller uses it.
 */
#include "Quillbox/platform/cloud/FirebaseRest.h"

#include "Quillbox/platform/concurrency/SleepAwaiter.h"
#include "Quillbox/platform/network/HostName.h"
#include "Quillbox/platform/network/ServerText.h"
#include "Quillbox/platform/network/URLError.h"
#include "Quillbox/platform/network/URLSession.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QUrl>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(lcFirebase, "platform.cloud")

bool isRetriableTransportFailure(URLError::Code code)
{
    // A cancelled call must end at once, and a malformed or unsupported URL would fail the same
    // way each time.
    return code != URLError::Cancelled && code != URLError::BadURL && code != URLError::UnsupportedURL;
}

} // namespace

QCoro::Task<FirebaseRest::Reply> FirebaseRest::send(URLRequest request, bool idempotent)
{
    // The loop needs no bound of its own: at attempt 3 mayRetry is false, so that pass either
    // throws or returns.
    for (int attempt = 0;; ++attempt) {
        const bool mayRetry = idempotent && attempt < maximumRetries;
        std::optional<URLSession::Response> response;
        try {
            auto transfer = URLSession::shared().data(request);
            response = co_await transfer;
        } catch (const URLError &error) {
            if (!mayRetry || !isRetriableTransportFailure(error.code()))
                throw;
            qCDebug(lcFirebase) << "Retrying" << request.url.path() << "after" << error.description();
        }
        // An empty response means a failure was caught above. A 503 on the last attempt passes
        // this test and is returned as a Reply.
        if (response && !(mayRetry && response->statusCode == 503)) {
            Reply reply;
            reply.statusCode = response->statusCode.value_or(0);
            reply.size = response->body.size();
            // A body that is not JSON gives a null document, so both body and array stay empty.
            const QJsonDocument document = QJsonDocument::fromJson(response->body);
            reply.body = document.object();
            reply.array = document.array();
            if (!reply.isSuccess()) {
                const QJsonObject error = reply.body.value(QLatin1String("error")).toObject();
                reply.errorStatus = error.value(QLatin1String("status")).toString();
                QString message = error.value(QLatin1String("message")).toString();
                // Without a JSON message the raw body serves. A UTF-8 character takes at most four
                // bytes, so this cut bounds the conversion yet leaves maximumLength characters of
                // a long body.
                if (message.isEmpty())
                    message = QString::fromUtf8(response->body.left(4 * ServerText::maximumLength));
                // It goes into errors that are logged and shown.
                reply.errorMessage = ServerText::forLog(message);
            }
            co_return reply;
        }
        // The wait stands outside the handler because C++ forbids co_await inside a catch block.
        co_await sleep(std::chrono::milliseconds(500) * (1 << attempt));
    }
}

URLRequest FirebaseRest::jsonRequest(const QUrl &url, const QJsonObject &body)
{
    URLRequest request;
    request.url = url;
    request.method = "POST";
    request.setHeader("Content-Type", "application/json");
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return request;
}

std::optional<QString> FirebaseRest::emulatorHost(const char *variable)
{
    const QString value = qEnvironmentVariable(variable);
    if (value.isEmpty())
        return std::nullopt;
    // Without a scheme, QUrl would read localhost:8080 as a URL whose scheme is localhost. A
    // missing port yields -1 and fails the test below.
    const QUrl url(QStringLiteral("http://") + value);
    const QString host = url.host();
    // Nothing but host and port: a path or user part would change where requests go.
    const bool bare = url.isValid() && url.port() > 0 && url.path().isEmpty() && url.userInfo().isEmpty()
        && !url.hasQuery() && !url.hasFragment();
    const bool loopback = bare && HostName::isLoopback(host);
    if (!loopback) {
        qCWarning(lcFirebase) << variable << "is ignored: an emulator is used only on a loopback host and port";
        return std::nullopt;
    }
    return value;
}

} // namespace quillbox
