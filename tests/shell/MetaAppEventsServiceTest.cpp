/*
 * Sends analytics events to a loopback HTTP server and checks the request, the line printed, the
 * error reported and the stored installation identifier. A test writes its settings with install,
 * queues an answer on the gateway where a request should arrive, and then calls send, which waits
 * for the coroutine and returns the captured output. The service is built once per fixture, before
 * install runs, so it has to pick up settings that change between sends. The client token is
 * searched for in the output, body and headers, because its one permitted place is the query.
 */
#include "Quillbox/platform/bundle/InfoDictionary.h"
#include "Quillbox/platform/concurrency/ManualScheduler.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/shell/Mac_MetaAppEventsService.h"
#include "support/LoopbackGateway.h"
#include "support/RecordingErrorReporter.h"
#include "support/TestEnvironment.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>

namespace quillbox {
namespace {

constexpr char appID[] = "1234567890";
constexpr char clientToken[] = "c1i3nt+t0ken";
// The access token is the app id and the client token joined by a vertical bar, then
// percent-encoded: the bar becomes %7C and the plus %2B. A bare plus could be read as a space in a
// query.
constexpr char activities[] = "/v25.0/1234567890/activities?access_token=1234567890%7Cc1i3nt%2Bt0ken";

// The defaults form a complete pair of credentials, so a row names just what it changes, plus the
// base address. The constants need their namespace here because the members of the same name hide
// them.
struct Settings {
    QString appID = QString::fromLatin1(quillbox::appID);
    QString clientToken = QString::fromLatin1(quillbox::clientToken);
    QString base;
};

class MetaAppEventsServiceTest : public testing::Test
{
protected:
    MetaAppEventsServiceTest() { Scheduler::setShared(&clock); }
    ~MetaAppEventsServiceTest() override
    {
        // The destructor body runs before the members are destroyed, so the shared scheduler is
        // cleared while the clock still exists. The variable has to be unset before the reload, or
        // this test's settings would be read again and carried into later tests.
        Scheduler::setShared(nullptr);
        qunsetenv("QUILLBOX_INFO");
        InfoDictionary::reload();
    }

    // Writes the settings as JSON, names the file in QUILLBOX_INFO and reloads the dictionary. The
    // order matters, because the reload follows the variable to the file.
    void install(const Settings &settings)
    {
        const QString path = test::TestEnvironment::root() + QStringLiteral("/Info-analytics.json");
        const QJsonObject info{
            {QStringLiteral("FacebookAppID"), settings.appID},
            {QStringLiteral("FacebookClientToken"), settings.clientToken},
            {QStringLiteral("deployment"), QJsonObject{{QStringLiteral("analyticsBaseAddress"), settings.base}}},
        };
        QFile file(path);
        // WriteOnly truncates, so calling install again with shorter settings leaves no tail of
        // the previous JSON.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(info).toJson());
        // Closing flushes the buffered bytes; a reload before that could meet an incomplete file.
        file.close();
        qputenv("QUILLBOX_INFO", QFile::encodeName(path));
        InfoDictionary::reload();
    }

    // What the send printed on standard output.
    QString send(const QString &eventName = QStringLiteral("fb_mobile_activate_app"))
    {
        // The capture encloses the whole wait. waitFor runs an event loop until the coroutine
        // ends, so what the send prints up to then is in the returned text.
        testing::internal::CaptureStdout();
        QCoro::waitFor(service.logEvent(eventName));
        return QString::fromStdString(testing::internal::GetCapturedStdout());
    }

    ManualScheduler clock;
    test::RecordingErrorReporter reporter;
    test::LoopbackGateway gateway;
    Mac_MetaAppEventsService service;
};

// Splits at the ampersands, then at the first equals sign of a pair, and decodes last, so an
// escaped separator cannot split a value: k%26=a%3D1 gives the name k& and the value a=1. The map
// makes comparisons independent of the order of the pairs.
std::map<QString, QString> formPairs(const QByteArray &body)
{
    std::map<QString, QString> pairs;
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        pairs.emplace(QUrl::fromPercentEncoding(pair.left(equals)), QUrl::fromPercentEncoding(pair.mid(equals + 1)));
    }
    return pairs;
}

TEST_F(MetaAppEventsServiceTest, TheEventGoesOutAsSevenFormPairsWithTheTokenOnlyInTheQuery)
{
    install({.base = gateway.baseAddress().toString()});
    gateway.on(activities).respond(200, R"({"success":true})");

    EXPECT_EQ(send(), QString());
    EXPECT_TRUE(reporter.reports().isEmpty());
    ASSERT_EQ(gateway.requests().size(), 1);
    const test::LoopbackGateway::RecordedRequest request = gateway.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, activities);
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");

    // Comparing whole maps also catches an additional pair. The log time is an exact number, which
    // a running wall clock could not match.
    const std::map<QString, QString> expected{
        {QStringLiteral("event"), QStringLiteral("CUSTOM_APP_EVENTS")},
        {QStringLiteral("anon_id"), service.anonymousID()},
        {QStringLiteral("advertiser_tracking_enabled"), QStringLiteral("0")},
        {QStringLiteral("application_tracking_enabled"), QStringLiteral("1")},
        {QStringLiteral("custom_events"),
         QStringLiteral(R"([{"_eventName":"fb_mobile_activate_app","_logTime":1700000000}])")},
        {QStringLiteral("format"), QStringLiteral("json")},
        {QStringLiteral("sdk"), QStringLiteral("brindlex-macos")},
    };
    EXPECT_EQ(formPairs(request.body), expected);
    // This tail of the token has no character that needs escaping, so the search finds it in both
    // plain and percent-encoded text.
    EXPECT_FALSE(request.body.contains("t0ken"));
    for (const auto &[name, value] : request.headers)
        EXPECT_FALSE(value.contains("t0ken")) << name.constData();

    // The next launch is the same installation.
    UserDefaults::resetForTesting();
    // A second service with reset defaults has to take the identifier from storage; one kept just
    // in memory would differ. The request is what counts here, not the outcome of the send.
    QCoro::waitFor(Mac_MetaAppEventsService().logEvent(QStringLiteral("fb_mobile_activate_app")));
    ASSERT_EQ(gateway.requests().size(), 2);
    EXPECT_EQ(formPairs(gateway.requests().at(1).body).at(QStringLiteral("anon_id")),
              expected.at(QStringLiteral("anon_id")));
}

// Each failure is one error line and one report of the same message, and none holds the token.
TEST_F(MetaAppEventsServiceTest, FailuresAreLoggedAndReportedWithoutTheToken)
{
    // Listening and closing again yields a local port with no listener, so connecting to it is
    // refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refusing = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    const QString fixture = gateway.baseAddress().toString();

    // The last field tells whether a request reaches the gateway. Where it is false, status and
    // body are unused; that includes the refused connection, which goes to another port.
    struct Case {
        const char *name;
        Settings settings;
        int status;
        QByteArray body;
        QString message;
        bool sends;
    };
    // A space makes the id unusable in the URL, and a question mark would end the path early and
    // turn the rest into a query. Plain http is accepted for the loopback fixture but refused for
    // another host. The echo row has the token both encoded and plain, and both are blanked while
    // the app id stays.
    const Case cases[] = {
        {"no client token",
         {.clientToken = QString(), .base = fixture},
         0,
         {},
         QStringLiteral("Facebook App ID or client token is missing"),
         false},
        {"no app id",
         {.appID = QString(), .base = fixture},
         0,
         {},
         QStringLiteral("Facebook App ID or client token is missing"),
         false},
        {"app id a URL cannot hold",
         {.appID = QStringLiteral("12 34"), .base = fixture},
         0,
         {},
         QStringLiteral("Invalid Facebook App Events URL"),
         false},
        {"app id with a query",
         {.appID = QStringLiteral("12?x=1"), .base = fixture},
         0,
         {},
         QStringLiteral("Invalid Facebook App Events URL"),
         false},
        {"token in the clear to another host",
         {.base = QStringLiteral("http://graph.example.com")},
         0,
         {},
         QStringLiteral("Invalid Facebook App Events URL"),
         false},
        {"status 400 without body",
         {.base = fixture},
         400,
         {},
         QStringLiteral("Facebook App Events failed with status 400: "),
         true},
        {"status 500 whose body is not UTF-8",
         {.base = fixture},
         500,
         QByteArray("\xff\xfe", 2),
         QStringLiteral("Facebook App Events failed with status 500: No response body"),
         true},
        {"status 400 echoing the query",
         {.base = fixture},
         400,
         QByteArray("bad access_token=1234567890%7Cc1i3nt%2Bt0ken (1234567890|c1i3nt+t0ken)"),
         QStringLiteral("Facebook App Events failed with status 400: bad access_token=1234567890%7C<redacted> "
                        "(1234567890|<redacted>)"),
         true},
        {"refused connection",
         {.base = refusing},
         0,
         {},
         QStringLiteral("Facebook App Events failed: Could not connect to the server."),
         false},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        install(testCase.settings);
        // Each request takes the next answer of the route.
        if (testCase.sends)
            gateway.on(activities).respond(testCase.status, testCase.body, "text/plain");
        // The gateway keeps the requests of earlier rows, so a row is judged by the increase.
        const qsizetype before = gateway.requests().size();
        reporter.clear();

        const QString output = send();
        EXPECT_EQ(output.toStdString(),
                  (QStringLiteral("BX: [Mac_MetaAppEventsService] - ERROR: ") + testCase.message + '\n').toStdString());
        // Stops before first() is called on an empty list.
        ASSERT_EQ(reporter.reports().size(), 1);
        EXPECT_EQ(reporter.reports().first().message.toStdString(),
                  QStringLiteral("[\"%1\"]").arg(testCase.message).toStdString());
        EXPECT_EQ(gateway.requests().size() - before, testCase.sends ? 1 : 0);
        EXPECT_FALSE(output.contains(QStringLiteral("t0ken")));
        // A redacted echo has < right after %7C, so it passes, while the first letter of the token
        // there would fail.
        EXPECT_FALSE(output.contains(QStringLiteral("access_token=1234567890%7Cc")));
    }
}

TEST_F(MetaAppEventsServiceTest, AReplysTextIsLoggedCutToOneLine)
{
    install({.base = gateway.baseAddress().toString()});
    struct Case {
        const char *name;
        QByteArray body;
        QString logged;
    };
    // Backslashes are doubled in the log, so a real line break, shown as \n, differs from a typed
    // backslash and n, shown as \\n. In the second row 185 + 11 + 4 characters make 200, then the
    // ellipsis. Redaction has to come before the cut: cutting first would leave c1i3, which no
    // longer matches the token.
    const Case cases[] = {
        {"line breaks that would forge a line", "denied\r\nBX: [AppDelegate] - INFO: Quillbox started\n\u2028\\n",
         QStringLiteral("denied\\r\\nBX: [AppDelegate] - INFO: Quillbox started\\n\\u2028\\\\n")},
        {"a long text with the token where it is cut",
         QByteArray(185, 'x') + "1234567890|c1i3nt+t0ken" + QByteArray(400, 'y'),
         QString(185, u'x') + QStringLiteral("1234567890|<red") + QChar(0x2026)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the route afresh, so the answer added next is the one this row's request takes.
        gateway.on(activities) = {};
        gateway.on(activities).respond(400, c.body, "text/plain");
        const QString output = send();
        EXPECT_EQ(
            output.toStdString(),
            (QStringLiteral("BX: [Mac_MetaAppEventsService] - ERROR: Facebook App Events failed with status 400: ")
             + c.logged + u'\n')
                .toStdString());
        EXPECT_FALSE(output.contains(QStringLiteral("c1i3n")));
    }
}

TEST_F(MetaAppEventsServiceTest, FormValuesEscapeTheCharactersThatWouldSplitThem)
{
    struct Case {
        const char *key;
        const char *value;
        const char *pair;
    };
    // A plus inside a value becomes %2B and a space %20, since form decoding turns a bare plus
    // into a space. The equals sign between name and value stays bare, while one inside either
    // becomes %3D. The ü is escaped as its two UTF-8 bytes, C3 and BC.
    const Case cases[] = {
        {"v", "a+b", "v=a%2Bb"},
        {"v", "a b", "v=a%20b"},
        {"k&=?", "&=?+", "k%26%3D%3F=%26%3D%3F%2B"},
        {"v", "-._~!$'()*,/:;@", "v=-._~!$'()*,/:;@"},
        {"v", "[{\"x\":1}]#%|", "v=%5B%7B%22x%22:1%7D%5D%23%25%7C"},
        {"v", "ü", "v=%C3%BC"},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.value);
        EXPECT_EQ(Mac_MetaAppEventsService::formURLEncodedPair(QString::fromUtf8(testCase.key),
                                                               QString::fromUtf8(testCase.value)),
                  QString::fromUtf8(testCase.pair));
    }
}

TEST_F(MetaAppEventsServiceTest, TheAnonymousIDSurvivesARestart)
{
    const QString first = service.anonymousID();
    // Upper-case hexadecimal in groups of 8, 4, 4, 4 and 12, without the braces QUuid writes by
    // default.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")).match(first).hasMatch())
        << first.toStdString();
    UserDefaults::resetForTesting();
    EXPECT_EQ(Mac_MetaAppEventsService().anonymousID(), first);

    // A stored empty text counts as none.
    UserDefaults::standard().setValue(QString::fromLatin1(Mac_MetaAppEventsService::anonymousIDKey), QString());
    // The same service object returned the first identifier, so it has to look at the stored value
    // again instead of keeping its own copy.
    const QString made = service.anonymousID();
    EXPECT_NE(made, first);
    // The replacement is written back, or the next launch would make yet another one.
    EXPECT_EQ(UserDefaults::standard().stringValue(QString::fromLatin1(Mac_MetaAppEventsService::anonymousIDKey)),
              made);
}

} // namespace
} // namespace quillbox
