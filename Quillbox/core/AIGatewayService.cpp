/*
 * Calls the AI gateway for chat, grammar, localisation and image translation. One-shot calls go
 * through callOneShot() and postJSON(), which turn a failure into a logged, empty result; chat
 * goes through openStream() and gets its errors from the stream. Both ways check the address,
 * fetch credentials and build the request with gatewayRequest(), in that order. Failures are
 * reported where they occur, with cancellations kept apart from errors.
 */
#include "Quillbox/core/AIGatewayService.h"

#include "Quillbox/core/AIGatewayError.h"
#include "Quillbox/core/AIGatewaySSEStream.h"
#include "Quillbox/core/ChatRequest.h"
#include "Quillbox/core/DeploymentAddress.h"
#include "Quillbox/core/GrammarRequest.h"
#include "Quillbox/core/GrammarSpansRequest.h"
#include "Quillbox/core/ImageTranslateRequest.h"
#include "Quillbox/core/ImageTranslateResponse.h"
#include "Quillbox/core/InstallationIdentity.h"
#include "Quillbox/core/ReportScopeConfiguration.h"
#include "Quillbox/platform/bundle/InfoDictionary.h"
#include "Quillbox/platform/cloud/CloudAuth.h"
#include "Quillbox/platform/cloud/CloudAuthError.h"
#include "Quillbox/platform/concurrency/Cancellation.h"
#include "Quillbox/platform/concurrency/CancelledError.h"
#include "Quillbox/platform/concurrency/Scheduler.h"
#include "Quillbox/platform/network/JsonDecoder.h"
#include "Quillbox/platform/network/URLError.h"
#include "Quillbox/platform/network/URLSession.h"
#include "Quillbox/platform/reporting/ErrorReporter.h"

#include <QUuid>

namespace quillbox {

namespace {

// An error in the form reports name it: its domain (empty when it has none), code and description.
struct ErrorIdentity {
    QString domain;
    int code = 0;
    QString description;
};

// Rethrows the error to learn its type, so the pointer must not be null. AIGatewayError derives
// from std::exception and has to be caught before it, or its domain and code would be lost. Errors
// caught without a domain all have code 0, so only their description tells them apart.
ErrorIdentity identify(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const URLError &caught) {
        return {URLError::domain(), caught.code(), caught.description()};
    } catch (const AIGatewayError &caught) {
        return {AIGatewayError::domain(), caught.code(), caught.description()};
    } catch (const CancelledError &caught) {
        return {QStringLiteral("quillbox.CancelledError"), 1, QString::fromUtf8(caught.what())};
    } catch (const CloudAuthError &caught) {
        return {QString(), 0, caught.description()};
    } catch (const std::exception &caught) {
        return {QString(), 0, QString::fromUtf8(caught.what())};
    } catch (...) {
        return {QString(), 0, QStringLiteral("unknown error")};
    }
}

} // namespace

struct AIGatewayService::Endpoint {
    QString path;
    QString featureName;
    // Both phrases end in a space, because the status or the error's description is appended
    // directly: "grammar failed with status " and 503 give "grammar failed with status 503".
    QString statusPhrase;
    QString errorPhrase;
};

// The field names are part of the gateway's protocol, so renaming a member must not change them.
void AIGatewayService::LocalizeRequest::encode(JsonEncoder &encoder) const
{
    encoder.beginObject();
    encoder.field(u"messages", messages);
    encoder.field(u"appLanguage", appLanguage);
    encoder.endObject();
}

AIGatewayService::LocalizeResponse AIGatewayService::LocalizeResponse::fromJson(const JsonDecoder &decoder)
{
    return {decoder.required<QStringList>(QStringLiteral("messages"))};
}

AIGatewayService::AIGatewayService(InstallationIdentity &identity)
    : m_identity(identity)
    , m_logger(QStringLiteral("AIGatewayService"))
{
}

AIGatewayService &AIGatewayService::shared()
{
    // Created at the first call; the language guarantees that this happens once, even when several
    // threads call together.
    static AIGatewayService service(InstallationIdentity::shared());
    return service;
}

QString AIGatewayService::gatewayBaseAddress()
{
    return DeploymentAddress::baseAddress(InfoDictionary::main(), QStringLiteral("gatewayHost"),
                                          QStringLiteral("gatewayBaseAddress"));
}

QUrl AIGatewayService::gatewayURL(const QString &baseAddress, const QString &path)
{
    // The parts are joined as they are, so the path has to bring its leading slash. Strict mode
    // refuses malformed text instead of repairing it. The scheme and host are tested as well,
    // because with an empty base address "/v1/chat" alone would be a valid relative URL.
    const QUrl url(baseAddress + path, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw AIGatewayError::invalidURL();
    return url;
}

URLRequest AIGatewayService::gatewayRequest(const QUrl &url, const QString &idToken, QByteArray body, RequestForm form)
{
    URLRequest request;
    request.url = url;
    request.timeout = requestTimeout;
    request.method = "POST";
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Authorization", "Bearer " + idToken.toUtf8());
    // A new id for each request. The failure reports read it back from this header, so a report
    // can be matched to the request it is about.
    request.setHeader("X-Request-ID", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1());
    const bool stream = form == RequestForm::Stream;
    // For a stream the deadline limits the silence between events and not the whole answer, as the
    // stream reader restarts it after a piece that held event data.
    request.deadline = stream ? streamEventDeadline : oneShotDeadline;
    request.maximumBodySize = stream ? streamMaximumSize : oneShotMaximumSize;
    if (stream)
        request.setHeader("Accept", "text/event-stream");
    request.body = std::move(body);
    return request;
}

namespace {

// Awaits one credential step; a failure other than a cancellation is reported under the step's stage.
template<typename T>
QCoro::Task<T> reportingCredentialStage(QCoro::Task<T> step, QString stage)
{
    // The step is awaited inside the try block, so a failure while it runs is caught here.
    // Reporting doesn't consume it: the same exception goes on to the caller.
    try {
        co_return co_await step;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!isCancellation(error))
            reportCredentialsFailure(stage, error);
        throw;
    }
}

} // namespace

QCoro::Task<QString> fetchGatewayCredentials()
{
    // Stops before either step, so this error makes no credentials report. On the streaming path
    // the reader still reports it, being a URLError thrown while the request is made.
    if (!CloudAuth::isConfigured())
        throw URLError(URLError::UserAuthenticationRequired);
    // Steps are named before they are awaited: GCC 12 may destroy temporaries of a co_await twice.
    auto userStep = reportingCredentialStage(InstallationIdentity::shared().currentOrAnonymousUser(),
                                             QStringLiteral("firebase_user"));
    // The token belongs to this user, so the second step can't start until the first has finished.
    const CloudUser user = co_await userStep;
    auto tokenStep = reportingCredentialStage(CloudAuth::shared().idToken(user, true), QStringLiteral("id_token"));
    co_return co_await tokenStep;
}

void reportCredentialsFailure(const QString &stage, const std::exception_ptr &error)
{
    // A CloudAuthError has an empty domain and code 0 here, which leaves the description under
    // "error" as the only detail about it.
    const ErrorIdentity identity = identify(error);
    const QString code = QString::number(identity.code);
    ErrorReporter::shared().captureMessage(
        QStringLiteral("ai-gateway credentials failed: ") + stage,
        errorReportScope(QStringLiteral("AIGatewayCredentials"),
                         {
                             {QStringLiteral("stage"), QStringLiteral("credentials")},
                             {QStringLiteral("phase"), stage},
                             {QStringLiteral("error_domain"), identity.domain},
                             {QStringLiteral("error_code"), code},
                         },
                         {{QStringLiteral("error"), identity.description}},
                         QStringList{QStringLiteral("ai-gateway-credentials"), stage, code}));
}

QCoro::Task<URLRequest> AIGatewayService::makeRequest(QString path, AnyEncodable body)
{
    // The address is checked first, so an invalid one fails without asking for a user or a token.
    const QUrl url = gatewayURL(gatewayBaseAddress(), path);
    const QString idToken = co_await fetchGatewayCredentials();
    JsonEncoder encoder;
    body.encode(encoder);
    co_return gatewayRequest(url, idToken, encoder.data(), RequestForm::OneShot);
}

// The parameters are taken by value because the coroutine suspends while it waits for the
// credentials, and references could outlive what they refer to.
QCoro::Task<URLRequest> AIGatewayService::makeStreamRequest(QString baseAddress, QString path, QByteArray body)
{
    const QUrl url = gatewayURL(baseAddress, path);
    const QString idToken = co_await fetchGatewayCredentials();
    co_return gatewayRequest(url, idToken, std::move(body), RequestForm::Stream);
}

QCoro::Task<AIGatewayService::JSONResponse> AIGatewayService::postJSON(QString path, AnyEncodable body,
                                                                       CancellationToken token)
{
    // Awaited outside the try block, so a URLError from the credentials isn't reported as a
    // transport failure of this request.
    const URLRequest request = co_await makeRequest(path, std::move(body));
    // The clock starts once the request is ready, so elapsed_ms covers the exchange alone. The
    // stream reader differs: it also counts the time for the credentials.
    const QDateTime start = Scheduler::shared().now();
    std::optional<URLSession::Response> response;
    try {
        response = co_await URLSession::shared().data(request, token);
    } catch (const URLError &error) {
        if (!error.isCancellation())
            reportTransportFailure(path, request, error, start.msecsTo(Scheduler::shared().now()));
        throw;
    }
    // Only a missing status is an error here. A status such as 404 is returned with its body, and
    // callOneShot() judges it.
    if (!response->statusCode)
        throw AIGatewayError::invalidResponse();
    co_return JSONResponse{response->body, *response->statusCode};
}

void AIGatewayService::reportTransportFailure(const QString &path, const URLRequest &request, const URLError &error,
                                              qint64 elapsedMs) const
{
    const QString message = QStringLiteral("ai-gateway request transport failed: ") + error.codeName();
    const QString code = QString::number(error.code());
    const QString host = error.failingURL().host();
    QMap<QString, QString> tags{
        {QStringLiteral("stage"), QStringLiteral("transport")},
        {QStringLiteral("host"), host.isEmpty() ? QStringLiteral("unknown") : host},
        {QStringLiteral("endpoint"), path},
        {QStringLiteral("error_code"), code},
        {QStringLiteral("transport_phase"), QStringLiteral("request_failed")},
    };
    if (const auto requestId = request.header("X-Request-ID"))
        tags.insert(QStringLiteral("request_id"), QString::fromUtf8(*requestId));
    m_logger.error(message);
    // The closing list holds the path and the error code but neither the host nor the request id,
    // so it is the same whenever the same failure repeats on the same path.
    ErrorReporter::shared().captureMessage(
        message,
        errorReportScope(m_logger.label(), tags,
                         {{QStringLiteral("error"), error.description()}, {QStringLiteral("elapsed_ms"), elapsedMs}},
                         QStringList{QStringLiteral("ai-gateway-transport"), path, code}));
}

AsyncStream<QString> AIGatewayService::openStream(const QString &path, const AnyEncodable &body)
{
    QByteArray bytes;
    // The body is encoded at once, before any credentials are fetched. If that fails, the caller
    // gets a stream that finishes with the error, so it has one place to handle errors and needs
    // no try block around the call.
    try {
        JsonEncoder encoder;
        body.encode(encoder);
        bytes = encoder.data();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        return AsyncStream<QString>(
            [error](AsyncStream<QString>::Continuation continuation) { continuation.finish(error); });
    }
    // The lambda runs later, possibly after openStream() has returned, so it holds its own copies
    // of the address, path and bytes. It doesn't capture the service.
    return AIGatewaySSEStream::start(
        [baseAddress = gatewayBaseAddress(), path, bytes]() { return makeStreamRequest(baseAddress, path, bytes); });
}

AsyncStream<QString> AIGatewayService::chatStream(const QList<ChatMessage> &messages, ChatMode mode)
{
    ChatRequest request;
    request.mode = mode;
    // Any role other than User is sent as "assistant". The messages keep their order, which is the
    // order of the conversation.
    for (const ChatMessage &message : messages) {
        request.messages.append(
            {message.role == ChatMessage::RoleType::User ? QStringLiteral("user") : QStringLiteral("assistant"),
             message.content});
    }
    request.installationId = m_identity.installationId();
    return openStream(QStringLiteral("/v1/chat"), request);
}

// A cancellation is recorded at info level and not as an error. The closing list names the feature
// and the path, so cancellations of different features stay distinguishable.
void AIGatewayService::reportCancellation(const QString &featureName, const QString &path,
                                          const std::exception_ptr &error) const
{
    const ErrorIdentity identity = identify(error);
    const QString message = featureName + QStringLiteral(" request cancelled");
    m_logger.info(message);
    ErrorReporter::shared().captureMessage(
        message,
        infoReportScope(m_logger.label(),
                        {
                            {QStringLiteral("feature"), featureName},
                            {QStringLiteral("endpoint"), path},
                            {QStringLiteral("error_domain"), identity.domain},
                            {QStringLiteral("error_code"), QString::number(identity.code)},
                        },
                        {{QStringLiteral("error"), identity.description}},
                        QStringList{QStringLiteral("ai-gateway-request-cancelled"), featureName, path}));
}

// Runs one request and decodes the answer. Whatever goes wrong, from the credentials to the
// decoding, ends as an empty result after being logged, so callers only have to test for a value.
template<typename Answer>
QCoro::Task<std::optional<Answer>> AIGatewayService::callOneShot(const Endpoint &endpoint, AnyEncodable body,
                                                                 CancellationToken token)
{
    // Keeps the exception beyond the handler, so that it can be sorted into cancellation or
    // failure below.
    std::exception_ptr failure;
    try {
        const JSONResponse response = co_await postJSON(endpoint.path, std::move(body), token);
        // Statuses 200 to 299 pass. For any other, such as 404, the body is not decoded and the
        // status alone is logged.
        if (response.statusCode < 200 || response.statusCode > 299) {
            m_logger.logAndReport(endpoint.statusPhrase + QString::number(response.statusCode));
            co_return std::nullopt;
        }
        // Decoding happens inside the try block too, so an answer of the wrong shape is logged
        // under the error phrase like any other failure.
        co_return JsonDecoder::decode<Answer>(response.body);
    } catch (...) {
        failure = std::current_exception();
    }
    // A URLError from the exchange has already been through reportTransportFailure(); this adds
    // the line that names the feature.
    if (isCancellation(failure))
        reportCancellation(endpoint.featureName, endpoint.path, failure);
    else
        m_logger.logAndReport(endpoint.errorPhrase + identify(failure).description);
    co_return std::nullopt;
}

QCoro::Task<std::optional<GrammarResponse>> AIGatewayService::checkGrammar(QString text, QString language,
                                                                           CancellationToken token)
{
    // Static, so it is built once and the reference passed to callOneShot() stays valid across its
    // suspensions.
    static const Endpoint endpoint{QStringLiteral("/v2/grammar"), QStringLiteral("grammar"),
                                   QStringLiteral("grammar failed with status "), QStringLiteral("grammar failed: ")};
    // Bodies are named before they are awaited: GCC mishandles aggregate temporaries in co_await.
    const AnyEncodable body = GrammarRequest{text, language, m_identity.installationId()};
    std::optional<GrammarResponse> response = co_await callOneShot<GrammarResponse>(endpoint, body, token);
    // An answer with empty text counts as no answer, so a caller that gets a value can rely on its
    // text not being empty.
    if (response && response->text.isEmpty())
        co_return std::nullopt;
    co_return response;
}

QCoro::Task<std::optional<GrammarSpansResponse>>
AIGatewayService::grammarSpans(QString text, QString language, QString appLanguage, QStringList spellingHints,
                               QStringList customRules, CancellationToken token)
{
    static const Endpoint endpoint{QStringLiteral("/v3/grammar"), QStringLiteral("grammar-spans"),
                                   QStringLiteral("grammar spans failed with status "),
                                   QStringLiteral("grammar spans failed: ")};
    // The values are matched to the fields by position. The std::nullopt stands where
    // deepGrammarSpans() puts its context, so reordering the fields of the request affects both
    // calls.
    const AnyEncodable body = GrammarSpansRequest{
        text, language, appLanguage, spellingHints, customRules, std::nullopt, m_identity.installationId()};
    co_return co_await callOneShot<GrammarSpansResponse>(endpoint, body, token);
}

QCoro::Task<std::optional<GrammarSpansResponse>>
AIGatewayService::deepGrammarSpans(QString text, QString context, QString language, QString appLanguage,
                                   QStringList customRules, CancellationToken token)
{
    static const Endpoint endpoint{QStringLiteral("/v3/grammar/deep"), QStringLiteral("grammar-deep"),
                                   QStringLiteral("grammar deep failed with status "),
                                   QStringLiteral("grammar deep failed: ")};
    // The empty braces stand in the place of the spelling hints, which this call doesn't take. An
    // empty context becomes std::nullopt, so the request can tell "no context" from a context that
    // is an empty string.
    const AnyEncodable body = GrammarSpansRequest{text,
                                                  language,
                                                  appLanguage,
                                                  {},
                                                  customRules,
                                                  context.isEmpty() ? std::nullopt : std::optional<QString>(context),
                                                  m_identity.installationId()};
    co_return co_await callOneShot<GrammarSpansResponse>(endpoint, body, token);
}

QCoro::Task<std::optional<QStringList>> AIGatewayService::localizeMessages(QStringList messages, QString appLanguage,
                                                                           CancellationToken token)
{
    static const Endpoint endpoint{QStringLiteral("/v3/grammar/localize"), QStringLiteral("grammar-localize"),
                                   QStringLiteral("grammar localize failed with status "),
                                   QStringLiteral("grammar localize failed: ")};
    // Unlike the other bodies, this one carries no installation id.
    const AnyEncodable body = LocalizeRequest{messages, appLanguage};
    const std::optional<LocalizeResponse> response = co_await callOneShot<LocalizeResponse>(endpoint, body, token);
    // No value means that the call failed; an empty list means that the gateway answered with no
    // messages.
    if (!response)
        co_return std::nullopt;
    co_return response->messages;
}

QCoro::Task<std::optional<QList<AITranslationText>>>
AIGatewayService::translateImageTexts(QStringList texts, QString toLanguage, CancellationToken token)
{
    static const Endpoint endpoint{QStringLiteral("/v1/translate-from-image"), QStringLiteral("image-translate"),
                                   QStringLiteral("translate-from-image failed with status "),
                                   QStringLiteral("translate-from-image failed: ")};
    const AnyEncodable body = ImageTranslateRequest{texts, toLanguage, m_identity.installationId()};
    const std::optional<ImageTranslateResponse> response
        = co_await callOneShot<ImageTranslateResponse>(endpoint, body, token);
    if (!response)
        co_return std::nullopt;
    // The pairs keep the order of the answer, and each brings its original text along, so a caller
    // can match a translation by that text. An answer without translations gives an empty list,
    // while a failed call gives no value.
    QList<AITranslationText> result;
    result.reserve(response->translations.size());
    for (const ImageTranslateResponseItem &item : response->translations)
        result.append(AITranslationText{item.original, item.translated});
    co_return result;
}

} // namespace quillbox
