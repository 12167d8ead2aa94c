/*
 * Reports a named event to Facebook App Events with a single form POST. logEvent reads the app id
 * and client token from the info dictionary, builds and checks the address, encodes the form, then
 * awaits the reply. Each check that fails ends the send through fail, which strips the client
 * token from the message before logging it. There is no retry or queue, so an event that fails is
 * lost. The only state that outlasts a send is the anonymous id in the user defaults.
 */
#include "Quillbox/shell/Mac_MetaAppEventsService.h"

#include "Quillbox/platform/bundle/InfoDictionary.h"
#include "Quillbox/platform/concurrency/Scheduler.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/platform/network/HostName.h"
#include "Quillbox/platform/network/ServerText.h"
#include "Quillbox/platform/network/URLError.h"
#include "Quillbox/platform/network/URLSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QUrl>
#include <QUuid>

#include <utility>

namespace quillbox {

namespace {

// The query characters of a URL other than letters, digits and "-._~", less "&", "+", "=" and "?".
constexpr char extraAllowed[] = "!$'()*,/:;@";

// The result is plain ASCII, since other characters become percent-encoded UTF-8 bytes, so the
// Latin-1 conversion loses nothing. "a+b" becomes "a%2Bb"; left bare, the plus would be read as a
// space in form data.
QString percentEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, extraAllowed));
}

// Only HTTPS carries the token, and plain HTTP to this machine for tests.
bool isAcceptedBase(const QUrl &base)
{
    if (!base.isValid() || base.host().isEmpty())
        return false;
    return base.scheme() == QLatin1String("https")
        || (base.scheme() == QLatin1String("http") && HostName::isLoopback(base.host()));
}

} // namespace

Mac_MetaAppEventsService::Mac_MetaAppEventsService()
    : m_logger(QStringLiteral("Mac_MetaAppEventsService"))
{
}

Mac_MetaAppEventsService &Mac_MetaAppEventsService::shared()
{
    static Mac_MetaAppEventsService service;
    return service;
}

const Logger &Mac_MetaAppEventsService::logger() const
{
    return m_logger;
}

QString Mac_MetaAppEventsService::anonymousID() const
{
    UserDefaults &defaults = UserDefaults::standard();
    // A missing and an empty entry are treated alike: both lead to a new id. Once stored, the same
    // id is returned on later calls, which lets events from one installation be grouped.
    const QString stored = defaults.stringValue(QString::fromLatin1(anonymousIDKey));
    if (!stored.isEmpty())
        return stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    defaults.setValue(QString::fromLatin1(anonymousIDKey), made);
    return made;
}

QString Mac_MetaAppEventsService::formURLEncodedPair(const QString &key, const QString &value)
{
    return percentEncoded(key) + QLatin1Char('=') + percentEncoded(value);
}

void Mac_MetaAppEventsService::fail(const QString &message, const QString &secret) const
{
    // A reply body may echo the request; the token never goes into a log or a report.
    m_logger.logAndReport(redacted(message, secret));
}

QString Mac_MetaAppEventsService::redacted(QString text, const QString &secret)
{
    // Replacing an empty string would insert the marker between all characters. The encoded form
    // is searched for as well, because the token appears that way in the request's query.
    if (!secret.isEmpty()) {
        text.replace(secret, QStringLiteral("<redacted>"));
        text.replace(percentEncoded(secret), QStringLiteral("<redacted>"));
    }
    return text;
}

QCoro::Task<> Mac_MetaAppEventsService::logEvent(QString eventName)
{
    const InfoDictionary &info = InfoDictionary::main();
    const QString appID = info.value(QStringLiteral("FacebookAppID"));
    const QString clientToken = info.value(QStringLiteral("FacebookClientToken"));
    if (appID.isEmpty() || clientToken.isEmpty()) {
        fail(QStringLiteral("Facebook App ID or client token is missing"), {});
        co_return;
    }

    QString base = info.analyticsBaseAddress();
    // Allows the configured base to be written with or without its final slash. App id 123 gives a
    // path ending in "v25.0/123/activities".
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QUrl url(base + QString::fromLatin1(graphAPIVersion) + QLatin1Char('/') + appID + QStringLiteral("/activities"),
             QUrl::StrictMode);
    // A base with its own query or fragment is refused: after "?x=1" the version and app id would
    // land in the query instead of the path.
    if (!url.isValid() || !isAcceptedBase(url) || url.hasQuery() || url.hasFragment()) {
        fail(QStringLiteral("Invalid Facebook App Events URL"), {});
        co_return;
    }

    // The bar is escaped when the query is built, so "123|abc" is sent as "123%7Cabc".
    const QString accessToken = appID + QLatin1Char('|') + clientToken;
    url.setQuery(QStringLiteral("access_token=") + percentEncoded(accessToken), QUrl::StrictMode);
    if (!url.isValid()) {
        fail(QStringLiteral("Invalid Facebook App Events URL components"), clientToken);
        co_return;
    }

    // The event time is in whole seconds since the epoch, taken from the shared scheduler's clock.
    const QJsonObject event{
        {QStringLiteral("_eventName"), eventName},
        {QStringLiteral("_logTime"), Scheduler::shared().now().toSecsSinceEpoch()},
    };
    // The form field holds a JSON array, even for this single event.
    const QString customEvents = QString::fromUtf8(QJsonDocument(QJsonArray{event}).toJson(QJsonDocument::Compact));

    // anonymousID may create and store the id here, which happens only after the configuration and
    // address checks have passed.
    const std::pair<QString, QString> form[] = {
        {QStringLiteral("event"), QStringLiteral("CUSTOM_APP_EVENTS")},
        {QStringLiteral("anon_id"), anonymousID()},
        {QStringLiteral("advertiser_tracking_enabled"), QStringLiteral("0")},
        {QStringLiteral("application_tracking_enabled"), QStringLiteral("1")},
        {QStringLiteral("custom_events"), customEvents},
        {QStringLiteral("format"), QStringLiteral("json")},
        {QStringLiteral("sdk"), QStringLiteral("brindlex-macos")},
    };
    QStringList pairs;
    for (const auto &[key, value] : form)
        pairs.append(formURLEncodedPair(key, value));

    URLRequest request;
    request.url = url;
    request.method = "POST";
    request.timeout = std::chrono::seconds(60);
    // The answer is a short acknowledgement.
    request.deadline = std::chrono::seconds(60);
    request.maximumBodySize = 64 * 1024;
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    // Keys and values are already percent-encoded, so the "&" added here can only be a separator.
    request.body = pairs.join(QLatin1Char('&')).toUtf8();

    URLSession::Response response;
    try {
        response = co_await URLSession::shared().data(request);
    } catch (const URLError &error) {
        fail(QStringLiteral("Facebook App Events failed: ") + error.description(), clientToken);
        co_return;
    }
    if (!response.statusCode) {
        fail(QStringLiteral("Invalid Facebook App Events response"), clientToken);
        co_return;
    }
    const int status = *response.statusCode;
    // Any 2xx status counts as success and its body is ignored; 302 or 400 goes on to be reported.
    if (status >= 200 && status <= 299)
        co_return;
    // Stateless makes a UTF-8 sequence cut off at the end of the body count as an error instead of
    // being held for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding takes place during this conversion to QString, so hasError is meaningful only
    // afterwards.
    QString body = decoder(response.body);
    // Redacted before it is cut, so that no part of the token is left.
    body = decoder.hasError() ? QStringLiteral("No response body") : ServerText::forLog(redacted(body, clientToken));
    // The status is filled in before the body is appended, so a "%1" inside the reply stays as it
    // is.
    fail(QStringLiteral("Facebook App Events failed with status %1: ").arg(status) + body, clientToken);
}

} // namespace quillbox
