/*
 * Asks a web dictionary for the translations of a text, as a coroutine that gives back a Result. A
 * lookup builds the address, reads the service key, encodes the text as a JSON body, posts it and
 * decodes the answer, and it stops at the first step that cannot go on. Failures caught on the way
 * are logged and travel in the Result as an exception pointer, while a missing key or a refused
 * status gives a Result with neither error nor answer.
 */
#include "Quillbox/core/MsftDictionaryLookup.h"

#include "Quillbox/core/DeploymentAddress.h"
#include "Quillbox/core/SecretsService.h"
#include "Quillbox/platform/bundle/InfoDictionary.h"
#include "Quillbox/platform/network/JsonDecoder.h"
#include "Quillbox/platform/network/JsonEncoder.h"
#include "Quillbox/platform/network/URLError.h"
#include "Quillbox/platform/network/URLSession.h"

#include <QLocale>
#include <QUuid>

namespace quillbox {

namespace {

// [{"Text": text}]
struct LookupBodyEntry {
    QString text;
    void encode(JsonEncoder &encoder) const
    {
        encoder.beginObject();
        encoder.field(u"Text", text);
        encoder.endObject();
    }
};

} // namespace

MsftDictionaryLookup::MsftDictionaryLookup(QString apiHost, SecretsService &secrets)
    : m_logger(QStringLiteral("MsftDictionaryLookup"))
    , m_apiHost(std::move(apiHost))
    , m_secrets(secrets)
{
}

// Leaves m_apiHost empty, which makes apiHost() read the deployment's address again on every call.
MsftDictionaryLookup::MsftDictionaryLookup(SecretsService &secrets)
    : m_logger(QStringLiteral("MsftDictionaryLookup"))
    , m_secrets(secrets)
{
}

MsftDictionaryLookup &MsftDictionaryLookup::shared()
{
    static MsftDictionaryLookup lookup(SecretsService::shared());
    return lookup;
}

QString MsftDictionaryLookup::deploymentApiHost()
{
    return DeploymentAddress::baseAddress(InfoDictionary::main(), QStringLiteral("dictionaryHost"),
                                          QStringLiteral("dictionaryBaseAddress"));
}

QString MsftDictionaryLookup::apiHost() const
{
    return m_apiHost ? *m_apiHost : deploymentApiHost();
}

QString MsftDictionaryLookup::localeLanguageCode()
{
    const QLocale::Language language = QLocale().language();
    // The C locale names no real language to translate from, so it reads as English.
    if (language == QLocale::C || language == QLocale::AnyLanguage)
        return QStringLiteral("en");
    const QString code = QLocale::languageToCode(language);
    return code.isEmpty() ? QStringLiteral("en") : code;
}

std::optional<QUrl> MsftDictionaryLookup::makeLookupURL(const QString &targetCode, const QString &sourceCode) const
{
    // Strict parsing refuses a malformed host instead of repairing it, and a host without a scheme
    // is refused by the check below.
    QUrl url(apiHost() + QLatin1String(lookupPath), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    // Every value fully percent-encoded, so no code can add or split a query item.
    const QByteArray query = "to=" + QUrl::toPercentEncoding(targetCode)
        + "&from=" + QUrl::toPercentEncoding(sourceCode) + "&api-version=" + apiVersion;
    // For example, target "de" and source "en" give "to=de&from=en&api-version=3.0", and a code
    // "a&b" would go in as "a%26b". Latin-1 loses nothing here, as the encoded query is plain
    // ASCII.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// The parameters are taken by value because the coroutine's frame must own them while it is
// suspended; this object and its secrets service must outlive the task.
QCoro::Task<MsftDictionaryLookup::Result> MsftDictionaryLookup::lookup(QString text, QString targetCode,
                                                                       std::optional<QString> sourceCode)
{
    // Only an absent source code falls back to the locale; an empty string is sent as it is.
    const QString from = sourceCode ? *sourceCode : localeLanguageCode();
    const std::optional<QUrl> url = makeLookupURL(targetCode, from);
    if (!url)
        co_return Result{{}, std::make_exception_ptr(URLError(URLError::BadURL))};

    auto keyRead = m_secrets.secret(QString::fromLatin1(keyName));
    const std::optional<QString> key = co_await keyRead;
    // A request without a key can only be refused, and would go out under no account.
    if (!key || key->isEmpty())
        co_return Result{};

    URLRequest request;
    request.url = *url;
    request.method = "POST";
    request.timeout = requestTimeout;
    request.deadline = requestDeadline;
    request.maximumBodySize = maximumAnswerSize;
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Ocp-Apim-Subscription-Key", key->toUtf8());
    request.setHeader("Ocp-Apim-Subscription-Region", subscriptionRegion);
    request.setHeader("X-ClientTraceId", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1());
    // Keeps a caught exception beyond its handler, so that it can be returned in the Result.
    std::exception_ptr failure;
    try {
        JsonEncoder encoder;
        encoder.value(QList<LookupBodyEntry>{LookupBodyEntry{text}});
        request.body = encoder.data();
    } catch (const JsonEncodingError &error) {
        m_logger.logAndReport(error);
        failure = std::current_exception();
    }
    // Nothing is sent when the body could not be encoded.
    if (failure)
        co_return Result{{}, failure};

    URLSession::Response response;
    try {
        auto sending = URLSession::shared().data(std::move(request));
        response = co_await sending;
    } catch (const std::exception &error) {
        m_logger.logAndReport(error);
        failure = std::current_exception();
    }
    if (failure)
        co_return Result{{}, failure};

    // An answer without a status code counts as one outside 2xx: 200 to 299 go on to decoding, 304
    // or 401 end here without an error.
    if (!response.statusCode || *response.statusCode < 200 || *response.statusCode > 299)
        co_return Result{};

    try {
        // The one place that sets answered, so an empty list from the service can be told from a
        // lookup that failed.
        co_return Result{JsonDecoder::decode<QList<MsftAlternative>>(response.body), {}, true};
    } catch (const JsonDecodingError &error) {
        m_logger.logAndReport(error);
        failure = std::current_exception();
    }
    co_return Result{{}, failure};
}

} // namespace quillbox
