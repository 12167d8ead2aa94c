#pragma once

#include "Quillbox/core/AITranslationText.h"
#include "Quillbox/core/AnyEncodable.h"
#include "Quillbox/core/ChatMessage.h"
#include "Quillbox/core/ChatMode.h"
#include "Quillbox/core/GrammarResponse.h"
#include "Quillbox/core/GrammarSpansResponse.h"
#include "Quillbox/core/Logger.h"
#include "Quillbox/platform/concurrency/AsyncStream.h"
#include "Quillbox/platform/concurrency/CancellationToken.h"
#include "Quillbox/platform/network/URLRequest.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace quillbox {

class InstallationIdentity;
class JsonDecoder;
class URLError;

// The client of the AI gateway's chat, grammar, grammar-span, localisation and image-translation
// endpoints. The one-shot operations never fail towards their callers: every failure is logged and
// reported and gives nothing (a cancellation, through the token, gives the cancellation report).
// Nothing retries. GUI thread only; any number of calls may run at once.
class AIGatewayService
{
public:
    // The body of "/v3/grammar/localize", the one request without the installation identifier.
    struct LocalizeRequest {
        QStringList messages;
        QString appLanguage;

        void encode(JsonEncoder &encoder) const;
        bool operator==(const LocalizeRequest &other) const = default;
    };
    struct LocalizeResponse {
        QStringList messages;

        static LocalizeResponse fromJson(const JsonDecoder &decoder);
    };

    // An answer of a one-shot request: any status is given back.
    struct JSONResponse {
        QByteArray body;
        int statusCode = 0;
    };

    // Which request form to build: the streamed one also asks for "text/event-stream".
    enum class RequestForm { OneShot, Stream };

    static constexpr std::chrono::seconds requestTimeout{60};
    // A one-shot answer (grammar, localisation, image lines) is whole within its deadline and size.
    static constexpr std::chrono::seconds oneShotDeadline{90};
    static constexpr qint64 oneShotMaximumSize = 2 * 1024 * 1024;
    // A stream may run as long as its events keep coming: its deadline is the longest gap between
    // two events, its size that of the whole stream.
    static constexpr std::chrono::seconds streamEventDeadline{60};
    static constexpr qint64 streamMaximumSize = 4 * 1024 * 1024;

    explicit AIGatewayService(InstallationIdentity &identity);

    // Over InstallationIdentity::shared().
    static AIGatewayService &shared();

    // "https://" + the deployment's gateway host. A full "gatewayBaseAddress" deployment setting
    // is honoured only when its host is a loopback address (that is how tests reach their fixture).
    static QString gatewayBaseAddress();
    // The base address followed by the path, parsed; throws AIGatewayError::invalidURL.
    static QUrl gatewayURL(const QString &baseAddress, const QString &path);
    // A gateway request in either form: POST, 60 s, "Content-Type", "Authorization",
    // "X-Request-ID" (a new upper-case UUID) and, for the stream form, "Accept"; in this order.
    static URLRequest gatewayRequest(const QUrl &url, const QString &idToken, QByteArray body, RequestForm form);

    // Deltas of the chat answer; the request goes out at once. Ends with the gateway's, the
    // credential step's or the transport's error.
    AsyncStream<QString> chatStream(const QList<ChatMessage> &messages, ChatMode mode);

    // A rewrite whose text is not empty, or nothing.
    QCoro::Task<std::optional<GrammarResponse>> checkGrammar(QString text, QString language,
                                                             CancellationToken token = {});
    QCoro::Task<std::optional<GrammarSpansResponse>> grammarSpans(QString text, QString language, QString appLanguage,
                                                                  QStringList spellingHints, QStringList customRules,
                                                                  CancellationToken token = {});
    // An empty context is left out of the request; spelling hints are never sent.
    QCoro::Task<std::optional<GrammarSpansResponse>> deepGrammarSpans(QString text, QString context, QString language,
                                                                      QString appLanguage, QStringList customRules,
                                                                      CancellationToken token = {});
    QCoro::Task<std::optional<QStringList>> localizeMessages(QStringList messages, QString appLanguage,
                                                             CancellationToken token = {});
    // One entry per answer item, in order, each with its translated text.
    QCoro::Task<std::optional<QList<AITranslationText>>> translateImageTexts(QStringList texts, QString toLanguage,
                                                                             CancellationToken token = {});

    // The one-shot request for a path: throws AIGatewayError::invalidURL, the credential step's
    // error or the body's encoding error.
    QCoro::Task<URLRequest> makeRequest(QString path, AnyEncodable body);
    // The stream request: uses nothing of the instance.
    static QCoro::Task<URLRequest> makeStreamRequest(QString baseAddress, QString path, QByteArray body);
    // Sends a one-shot request; a transport failure other than a cancellation is logged and
    // reported here before it is thrown on.
    QCoro::Task<JSONResponse> postJSON(QString path, AnyEncodable body, CancellationToken token = {});
    AsyncStream<QString> openStream(const QString &path, const AnyEncodable &body);

    void reportCancellation(const QString &featureName, const QString &path, const std::exception_ptr &error) const;

private:
    struct Endpoint;

    template<typename Answer>
    QCoro::Task<std::optional<Answer>> callOneShot(const Endpoint &endpoint, AnyEncodable body,
                                                   CancellationToken token);
    void reportTransportFailure(const QString &path, const URLRequest &request, const URLError &error,
                                qint64 elapsedMs) const;

    InstallationIdentity &m_identity;
    Logger m_logger;
};

// The ID token, fetched with a forced refresh, of the current account user or of a new anonymous
// one. Throws URLError::UserAuthenticationRequired when no authentication service is configured,
// and the authentication service's errors (reported, unless they are cancellations).
QCoro::Task<QString> fetchGatewayCredentials();

// The credential-failure report of a stage ("firebase_user" or "id_token"); no console line.
void reportCredentialsFailure(const QString &stage, const std::exception_ptr &error);

} // namespace quillbox
