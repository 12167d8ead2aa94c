/*
 * Drives the shared gateway client against a loopback server and checks three outlets at once: the
 * bytes it sends, the value the caller gets, and what reaches standard output and the error
 * reporter. A test first scripts an answer for a path, then runs the coroutine to its end, and
 * only then reads the recorded requests and reports. Calls that must be interrupted are held as
 * tasks, so that time or cancellation can strike once the request has arrived. Sign-in and token
 * failures are set on the fake authentication before the call, and most of those tests also check
 * that nothing was sent.
 */
#include "Quillbox/core/AIGatewayService.h"
#include "Quillbox/core/AIGatewayError.h"
#include "Quillbox/core/InstallationIdentity.h"
#include "Quillbox/platform/bundle/InfoDictionary.h"
#include "Quillbox/platform/concurrency/CancellationSource.h"
#include "Quillbox/platform/network/URLError.h"
#include "support/ManualClock.h"
#include "support/SpinUntil.h"
#include "support/TestEnvironment.h"
#include "tests/core/GatewayTesting.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <functional>
#include <vector>

using namespace quillbox;
using namespace quillbox::test;
using namespace std::chrono_literals;

namespace {

// Decodes as a complete span answer, so when a call fails with this body the status alone is the
// reason.
const QByteArray spansAnswer = R"({"text":"t","errors":[]})";
const QByteArray idToken = FakeCloudAuth::defaultToken;

class GatewayServiceTest : public GatewayTest
{
protected:
    // One process-wide object serves all tests of this fixture, so what differs between them must
    // come from the gateway, the authentication and the settings around it.
    AIGatewayService &service = AIGatewayService::shared();

    // Results other than the text must leave the work through captured variables. GoogleTest
    // allows one capturer of standard output at a time, so calls to this helper must not be
    // nested.
    static QString capturedOutput(const std::function<void()> &run)
    {
        testing::internal::CaptureStdout();
        run();
        return QString::fromStdString(testing::internal::GetCapturedStdout());
    }

    // Reports come in two kinds, those with a scope (level, tags, extras, fingerprint) and bare
    // messages. This keeps the bare ones in their order, which lets a test count them apart from
    // the scoped ones.
    QList<QString> plainReports() const
    {
        QList<QString> messages;
        for (const auto &report : reporter.reports()) {
            if (!report.scope)
                messages.append(report.message);
        }
        return messages;
    }
};

// The headers the client sets, in the order received, and whether only transport headers came besides.
QList<QByteArray> gatewayHeaders(const LoopbackGateway::RecordedRequest &request, bool *onlyTransportOthers)
{
    // Names are compared byte for byte, so a header sent in another letter case falls out of both
    // lists and clears the flag.
    static const QList<QByteArray> ours{"Content-Type", "Authorization", "X-Request-ID", "Accept"};
    static const QList<QByteArray> transport{
        "Host", "Content-Length", "Connection", "Accept-Encoding", "Accept-Language", "User-Agent"};
    QList<QByteArray> names;
    *onlyTransportOthers = true;
    // Names are collected in arrival order and repeats are kept, so comparing the result with a
    // list checks order and duplicates as well as presence. An unknown header clears the flag
    // without ending the walk.
    for (const auto &[name, value] : request.headers) {
        if (ours.contains(name))
            names.append(name);
        else if (!transport.contains(name))
            *onlyTransportOthers = false;
    }
    return names;
}

} // namespace

TEST_F(GatewayServiceTest, EveryEndpointSendsItsExactHeadersAndBody)
{
    // The identifier is not known when the table is written, so the bodies below carry the
    // placeholder "ID", which is swapped for this value before comparing.
    const QByteArray id = InstallationIdentity::shared().installationId().toUtf8();
    struct Case {
        const char *name;
        QByteArray path;
        // Runs the call to its end before returning, so the request can be counted straight
        // afterwards.
        std::function<void(AIGatewayService &)> call;
        QByteArray body;
        // True for the chat endpoint, whose requests carry one more header, Accept, after the
        // other three.
        bool streamed;
    };
    const Case cases[] = {
        {"grammar", "/v2/grammar", [](AIGatewayService &s) { QCoro::waitFor(s.checkGrammar("Ths is", "en")); },
         R"({"text":"Ths is","language":"en","installationId":"ID"})", false},
        {"grammar spans never send a context", "/v3/grammar",
         [](AIGatewayService &s) { QCoro::waitFor(s.grammarSpans("a b", "en", "de", {"Quillbox"}, {"rule"})); },
         R"({"text":"a b","language":"en","appLanguage":"de","spellingHints":["Quillbox"],"customRules":["rule"],"installationId":"ID"})",
         false},
        {"deep spans with an empty context leave it out", "/v3/grammar/deep",
         [](AIGatewayService &s) { QCoro::waitFor(s.deepGrammarSpans("a", "", "en", "de", {})); },
         R"({"text":"a","language":"en","appLanguage":"de","spellingHints":[],"customRules":[],"installationId":"ID"})",
         false},
        {"deep spans send a blank context", "/v3/grammar/deep",
         [](AIGatewayService &s) { QCoro::waitFor(s.deepGrammarSpans("a", " ", "en", "de", {"r"})); },
         R"({"text":"a","language":"en","appLanguage":"de","spellingHints":[],"customRules":["r"],"context":" ","installationId":"ID"})",
         false},
        {"localize sends no installation identifier", "/v3/grammar/localize",
         [](AIGatewayService &s) {
             QCoro::waitFor(s.localizeMessages({"Typo", "Comma"}, "fr"));
         },
         R"({"messages":["Typo","Comma"],"appLanguage":"fr"})", false},
        {"image texts", "/v1/translate-from-image",
         [](AIGatewayService &s) { QCoro::waitFor(s.translateImageTexts({}, "German")); },
         R"({"texts":[],"toLanguage":"German","installationId":"ID"})", false},
        {"chat of three turns", "/v1/chat",
         [](AIGatewayService &s) {
             using Role = ChatMessage::RoleType;
             // The random message identifiers do not appear in the expected body: a turn goes out
             // as its role and content alone, and the quotes inside the text are escaped.
             auto stream = s.chatStream({{QUuid::createUuid(), Role::User, "Why?"},
                                         {QUuid::createUuid(), Role::Assistant, "Because."},
                                         {QUuid::createUuid(), Role::User, "Ok \"sure\""}},
                                        ChatMode::HowWeUse);
             // The stream is read to its end before the case goes on. Its outcome is dropped,
             // since this test looks only at the request.
             drain(stream);
         },
         R"({"messages":[{"role":"user","content":"Why?"},{"role":"assistant","content":"Because."},{"role":"user","content":"Ok \"sure\""}],"mode":"howWeUse","installationId":"ID"})",
         true},
        {"chat of no turns", "/v1/chat",
         [](AIGatewayService &s) {
             auto stream = s.chatStream({}, ChatMode::General);
             drain(stream);
         },
         R"({"messages":[],"mode":"general","installationId":"ID"})", true},
    };
    // Scripted once before the loop, although the deep spans and chat paths are each called by two
    // cases. The answers' contents are not checked here.
    gateway.on("/v2/grammar").respond(200, R"({"text":"This is","changes":[]})");
    gateway.on("/v3/grammar").respond(200, spansAnswer);
    gateway.on("/v3/grammar/deep").respond(200, spansAnswer);
    gateway.on("/v3/grammar/localize").respond(200, R"({"messages":[]})");
    gateway.on("/v1/translate-from-image").respond(200, R"({"translations":[]})");
    gateway.on("/v1/chat").stream({"event: done\ndata: {}\n"});
    // Anchored at both ends and upper case only. QUuid writes lower-case digits inside braces by
    // default, so an identifier in that form would not match.
    const QRegularExpression upperUuid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    QSet<QByteArray> requestIds;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Compared with the count after the call, this shows that one call makes exactly one
        // request, with no retry or extra fetch.
        const int before = gateway.requests().size();
        c.call(service);
        ASSERT_EQ(gateway.requests().size(), before + 1);
        const auto request = gateway.requests().last();
        EXPECT_EQ(request.method, QByteArray("POST"));
        EXPECT_EQ(request.path, c.path);
        QByteArray expectedBody = c.body;
        // Only the quoted placeholder is replaced. The localize case has none, so its body is
        // compared as written and an installation identifier in it would fail the test.
        expectedBody.replace("\"ID\"", "\"" + id + "\"");
        // Compared as bytes and not as parsed JSON, so the order of the keys and the absence of
        // blanks count too.
        EXPECT_EQ(request.body, expectedBody);
        bool onlyTransportOthers = false;
        QList<QByteArray> expectedHeaders{"Content-Type", "Authorization", "X-Request-ID"};
        if (c.streamed)
            expectedHeaders.append("Accept");
        EXPECT_EQ(gatewayHeaders(request, &onlyTransportOthers), expectedHeaders);
        EXPECT_TRUE(onlyTransportOthers);
        EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));
        EXPECT_EQ(request.header("Authorization"), "Bearer " + idToken);
        // A missing header becomes an empty text, which fails the pattern instead of reading an
        // empty optional.
        EXPECT_TRUE(upperUuid.match(QString::fromLatin1(request.header("X-Request-ID").value_or(""))).hasMatch());
        requestIds.insert(request.header("X-Request-ID").value_or(""));
        if (c.streamed) {
            EXPECT_EQ(request.header("Accept"), QByteArray("text/event-stream"));
        }
    }
    // A new identifier and a freshly fetched token for every request.
    EXPECT_EQ(requestIds.size(), int(std::size(cases)));
    EXPECT_EQ(auth.idTokenRefreshCount(), int(std::size(cases)));
    EXPECT_TRUE(reporter.reports().isEmpty());
}

// Success needs two things in turn: a status from 200 to 299, and a body that decodes. Both edges
// are tried from each side, 199 against 200 and 299 against 300.
TEST_F(GatewayServiceTest, StatusesOutsideTheSuccessRangeAndUndecodableAnswersGiveNothing)
{
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        bool succeeds;
        QString logged; // the start of the ERROR line and of the plain report
    };
    // The 204 lies inside the range, so its failure comes from decoding the empty body and its
    // message names no status. The 199, 300 and 500 cases carry a body that would decode, so only
    // the status can fail them. In the last case one span lacks its suggestion, and that costs the
    // whole answer, not just the span.
    const Case cases[] = {
        {"204 with an empty body fails to decode", 204, "", false, "grammar spans failed: "},
        {"199 is a failure", 199, spansAnswer, false, "grammar spans failed with status 199"},
        {"300 is a failure", 300, spansAnswer, false, "grammar spans failed with status 300"},
        {"500 is a failure", 500, spansAnswer, false, "grammar spans failed with status 500"},
        {"200 is a success", 200, spansAnswer, true, ""},
        {"299 is a success", 299, spansAnswer, true, ""},
        {"a span without its suggestion", 200,
         R"({"text":"t","errors":[{"type":"a","message":"b","original":"c","occurrence":1}]})", false,
         "grammar spans failed: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reports pile up across cases, and the count of one below holds only from a clean start.
        reporter.clear();
        // Scripted answers for a path queue up and are served in order, so the previous case's
        // script is dropped before this one is added.
        gateway.on("/v3/grammar") = {};
        gateway.on("/v3/grammar").respond(c.status, c.body);
        std::optional<GrammarSpansResponse> response;
        const QString output
            = capturedOutput([&] { response = QCoro::waitFor(service.grammarSpans("t", "en", "en", {}, {})); });
        EXPECT_EQ(response.has_value(), c.succeeds);
        if (c.succeeds) {
            EXPECT_TRUE(output.isEmpty());
            EXPECT_TRUE(reporter.reports().isEmpty());
            continue;
        }
        // Only the start is compared, because the decoding failures end in a text the table leaves
        // open.
        EXPECT_TRUE(output.startsWith(QStringLiteral("BX: [AIGatewayService] - ERROR: ") + c.logged))
            << qPrintable(output);
        // An assertion rather than an expectation, because taking the first element of an empty
        // list is not allowed.
        ASSERT_EQ(plainReports().size(), 1);
        // The bare report wraps the logged text as a one-element list, so it opens with a bracket
        // and a quote.
        EXPECT_TRUE(plainReports().first().startsWith("[\"" + c.logged));
    }
}

TEST_F(GatewayServiceTest, AnEmptyRewriteGivesNothingButABlankOneIsAResult)
{
    // Two answers are queued on one path: the first call gets the empty text and the second the
    // single blank. Only the first counts as no rewrite, so the check is for emptiness without
    // trimming.
    gateway.on("/v2/grammar").respond(200, R"({"text":"","changes":[]})").respond(200, R"({"text":" ","changes":[]})");
    const QString output = capturedOutput([&] {
        EXPECT_FALSE(QCoro::waitFor(service.checkGrammar("x", "en")));
        const auto blank = QCoro::waitFor(service.checkGrammar("x", "en"));
        // Inside a lambda this leaves only the lambda, so the capture is still closed properly. It
        // also guards the dereference that follows.
        ASSERT_TRUE(blank);
        EXPECT_EQ(blank->text, QStringLiteral(" "));
    });
    // An empty rewrite gives the caller the same empty optional as a failure does, but unlike a
    // failure it is neither logged nor reported.
    EXPECT_TRUE(output.isEmpty());
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(GatewayServiceTest, ImageTextsKeepTheAnswersOrder)
{
    // The answer lists b before a while the request asks for a before b, so a client that sorted
    // the pairs back into request order would fail here.
    gateway.on("/v1/translate-from-image")
        .respond(200, R"({"translations":[{"original":"b","translated":"B"},{"original":"a","translated":"A"}]})");
    const auto texts = QCoro::waitFor(service.translateImageTexts({"a", "b"}, "German"));
    ASSERT_TRUE(texts);
    ASSERT_EQ(texts->size(), 2);
    EXPECT_EQ((*texts)[0].original, QStringLiteral("b"));
    EXPECT_EQ((*texts)[0].translated, QStringLiteral("B"));
    EXPECT_EQ((*texts)[1].original, QStringLiteral("a"));
}

TEST_F(GatewayServiceTest, ATimedOutRequestIsReportedAsATransportFailureWithoutTheToken)
{
    // Time moves only when the test advances it, so the minute passes at once and the elapsed time
    // can be compared exactly.
    test::ManualClock scheduler;
    gateway.on("/v3/grammar/deep").hang();
    std::optional<GrammarSpansResponse> response;
    const QString output = capturedOutput([&] {
        // The task starts running when it is created. That is why the request can reach the
        // gateway before anything waits for the task.
        auto task = service.deepGrammarSpans("t", "", "en", "en", {});
        // The clock may move only after the request has arrived, otherwise the minute would not
        // fall within the request's own wait.
        ASSERT_TRUE(gateway.waitForRequests(1));
        scheduler.advance(60s);
        response = QCoro::waitFor(task);
    });
    EXPECT_FALSE(response);

    // Taken from the wire, so that the tag checked below is proven to name the request the gateway
    // really saw.
    const QString requestId = QString::fromLatin1(gateway.requests().first().header("X-Request-ID").value_or(""));
    // One failure gives two lines in a fixed order: the transport layer names the error code, then
    // the operation gives its description.
    EXPECT_EQ(output,
              QStringLiteral("BX: [AIGatewayService] - ERROR: ai-gateway request transport failed: timedOut\n"
                             "BX: [AIGatewayService] - ERROR: grammar deep failed: The request timed out.\n"));
    // The scoped report of the transport layer comes first and the bare one of the operation
    // second. Both are read by position below.
    ASSERT_EQ(reporter.reports().size(), 2);
    const auto transport = reporter.reports().at(0);
    EXPECT_EQ(transport.message, QStringLiteral("ai-gateway request transport failed: timedOut"));
    const auto tags = transport.scope->tags();
    EXPECT_EQ(transport.scope->level(), ReportScope::Level::Error);
    EXPECT_EQ(tags.value("logger"), QStringLiteral("AIGatewayService"));
    EXPECT_EQ(tags.value("stage"), QStringLiteral("transport"));
    EXPECT_EQ(tags.value("host"), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(tags.value("endpoint"), QStringLiteral("/v3/grammar/deep"));
    EXPECT_EQ(tags.value("error_code"), QStringLiteral("-1001"));
    EXPECT_EQ(tags.value("transport_phase"), QStringLiteral("request_failed"));
    EXPECT_EQ(tags.value("request_id"), requestId);
    // Equals the 60 s step of the manual clock, 60 × 1000 ms, with no real time mixed in.
    EXPECT_EQ(transport.scope->extras().value("elapsed_ms").toLongLong(), 60000);
    EXPECT_EQ(transport.scope->extras().value("error").toString(), QStringLiteral("The request timed out."));
    // Holds the endpoint and the error code but not the request identifier, so repeated timeouts
    // of one endpoint share the same fingerprint.
    EXPECT_EQ(transport.scope->fingerprint(), (QStringList{"ai-gateway-transport", "/v3/grammar/deep", "-1001"}));
    EXPECT_EQ(reporter.reports().at(1).message, QStringLiteral("[\"grammar deep failed: The request timed out.\"]"));

    // The bearer credential goes to the gateway only.
    EXPECT_FALSE(output.contains(QString::fromLatin1(idToken)));
    for (const auto &report : reporter.reports()) {
        // Message, tag values and extra values are joined into one text, so one search covers them
        // all. A report without a scope contributes its message alone.
        QString everything = report.message;
        for (const auto &value : report.scope ? report.scope->tags().values() : QList<QString>())
            everything += value;
        for (const auto &value : report.scope ? report.scope->extras().values() : QVariantList())
            everything += value.toString();
        EXPECT_FALSE(everything.contains(QString::fromLatin1(idToken)));
    }
}

TEST_F(GatewayServiceTest, ACancelledCallGivesTheCancellationReport)
{
    gateway.on("/v1/translate-from-image").hang();
    CancellationSource source;
    std::optional<QList<AITranslationText>> texts;
    const QString output = capturedOutput([&] {
        auto task = service.translateImageTexts({"a"}, "German", source.token());
        // Waiting for the arrival makes this the cancellation of a request under way, not of one
        // that was never sent.
        ASSERT_TRUE(gateway.waitForRequests(1));
        source.cancel();
        // The cancelled task still finishes normally and yields an empty optional; no exception
        // reaches the caller.
        texts = QCoro::waitFor(task);
    });
    EXPECT_FALSE(texts);
    EXPECT_EQ(output, QStringLiteral("BX: [AIGatewayService] - INFO: image-translate request cancelled\n"));
    // A cancellation leaves one report at Info level. The bare operation report that follows a
    // timeout is absent here.
    ASSERT_EQ(reporter.reports().size(), 1);
    const auto report = reporter.reports().first();
    EXPECT_EQ(report.message, QStringLiteral("image-translate request cancelled"));
    EXPECT_EQ(report.scope->level(), ReportScope::Level::Info);
    const auto tags = report.scope->tags();
    EXPECT_EQ(tags.value("logger"), QStringLiteral("AIGatewayService"));
    EXPECT_EQ(tags.value("feature"), QStringLiteral("image-translate"));
    EXPECT_EQ(tags.value("endpoint"), QStringLiteral("/v1/translate-from-image"));
    EXPECT_EQ(tags.value("error_domain"), URLError::domain());
    EXPECT_EQ(tags.value("error_code"), QStringLiteral("-999"));
    EXPECT_EQ(report.scope->fingerprint(),
              (QStringList{"ai-gateway-request-cancelled", "image-translate", "/v1/translate-from-image"}));
    // The connection is closed as well, so the gateway is not left holding a request nobody waits
    // for.
    EXPECT_TRUE(gateway.waitForDisconnect());
}

TEST_F(GatewayServiceTest, ConcurrentCallsWithoutAUserShareOneAnonymousSignIn)
{
    // Keeps the sign-in pending while all ten calls start. With an instant sign-in the first call
    // could finish it before the others asked, and sharing would not be tested.
    auth.setAnonymousSignInDelay(50ms);
    gateway.on("/v3/grammar").respond(200, spansAnswer);
    // All tasks are created before any is waited for, which is what makes the calls overlap.
    std::vector<QCoro::Task<std::optional<GrammarSpansResponse>>> calls;
    for (int index = 0; index < 10; ++index)
        calls.push_back(service.grammarSpans(QString::number(index), "en", "en", {}, {}));
    int answered = 0;
    for (auto &call : calls)
        answered += QCoro::waitFor(call).has_value() ? 1 : 0;
    EXPECT_EQ(answered, 10);
    EXPECT_EQ(auth.anonymousSignInCount(), 1);
    // Sharing ends at the sign-in: each of the ten calls still fetches its own token and sends its
    // own request.
    EXPECT_EQ(auth.idTokenRefreshCount(), 10);
    EXPECT_EQ(gateway.requests().size(), 10);
}

TEST_F(GatewayServiceTest, AFailedAnonymousSignInIsReportedOnceThenByTheOperation)
{
    auth.failNextAnonymousSignIn(QStringLiteral("The sign-in service is unreachable."));
    const QString output = capturedOutput([&] { EXPECT_FALSE(QCoro::waitFor(service.checkGrammar("x", "en"))); });
    // Only the operation writes to standard output. The credentials failure shows up in the
    // reporter alone.
    EXPECT_EQ(output,
              QStringLiteral("BX: [AIGatewayService] - ERROR: grammar failed: The sign-in service is unreachable.\n"));
    ASSERT_EQ(reporter.reports().size(), 2);
    const auto credentials = reporter.reports().at(0);
    EXPECT_EQ(credentials.message, QStringLiteral("ai-gateway credentials failed: firebase_user"));
    const auto tags = credentials.scope->tags();
    EXPECT_EQ(tags.value("logger"), QStringLiteral("AIGatewayCredentials"));
    EXPECT_EQ(tags.value("stage"), QStringLiteral("credentials"));
    EXPECT_EQ(tags.value("phase"), QStringLiteral("firebase_user"));
    // A missing tag reads as an empty text here, so this holds whether the tag is absent or empty.
    EXPECT_EQ(tags.value("error_domain"), QString());
    EXPECT_EQ(credentials.scope->extras().value("error").toString(),
              QStringLiteral("The sign-in service is unreachable."));
    EXPECT_EQ(credentials.scope->fingerprint(), (QStringList{"ai-gateway-credentials", "firebase_user", "0"}));
    EXPECT_EQ(reporter.reports().at(1).message,
              QStringLiteral("[\"grammar failed: The sign-in service is unreachable.\"]"));
    EXPECT_TRUE(gateway.requests().isEmpty());
}

TEST_F(GatewayServiceTest, AFailedIdTokenIsReportedUnderItsOwnStage)
{
    // With a user already present no anonymous sign-in is needed, so the failure must come from
    // the token step. The sign-in count of zero below confirms it.
    auth.setCurrentUser(CloudUser(QStringLiteral("user-1"), std::nullopt, false));
    auth.setIdTokenError(QStringLiteral("The token could not be refreshed."));
    EXPECT_FALSE(QCoro::waitFor(service.checkGrammar("x", "en")));
    ASSERT_EQ(reporter.reports().size(), 2);
    const auto credentials = reporter.reports().at(0);
    EXPECT_EQ(credentials.message, QStringLiteral("ai-gateway credentials failed: id_token"));
    EXPECT_EQ(credentials.scope->tags().value("phase"), QStringLiteral("id_token"));
    EXPECT_EQ(auth.anonymousSignInCount(), 0);
    EXPECT_TRUE(gateway.requests().isEmpty());
}

TEST_F(GatewayServiceTest, WithoutAnAuthenticationServiceNothingIsSentOrReportedAsCredentials)
{
    CloudAuth::setShared(nullptr);
    const QString output = capturedOutput([&] { EXPECT_FALSE(QCoro::waitFor(service.checkGrammar("x", "en"))); });
    // Restored before the checks, so the fake is back in place however they turn out.
    CloudAuth::setShared(&auth);
    EXPECT_EQ(output,
              QStringLiteral("BX: [AIGatewayService] - ERROR: grammar failed: ")
                  + URLError(URLError::UserAuthenticationRequired).description() + "\n");
    // Together with the total on the next line this shows that the single report is the bare one,
    // so no scoped credentials report exists.
    EXPECT_EQ(plainReports().size(), 1);
    EXPECT_EQ(reporter.reports().size(), 1);
    EXPECT_TRUE(gateway.requests().isEmpty());
}

TEST_F(GatewayServiceTest, AFullBaseAddressIsHonouredForLoopbackHostsOnly)
{
    struct Case {
        QString fullAddress;
        QString expected;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8123/", "http://127.0.0.1:8123"}, {"http://localhost:9000", "http://localhost:9000"},
        {"http://[::1]:9000", "http://[::1]:9000"},          {"http://gateway.example:9000", "https://gw.example"},
        {"http://10.0.0.1", "https://gw.example"},           {"", "https://gw.example"},
    };
    const QString path = TestEnvironment::root() + QStringLiteral("/Info-base.json");
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.fullAddress));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(
                       QJsonObject{{"deployment",
                                    QJsonObject{{"gatewayHost", "gw.example"}, {"gatewayBaseAddress", c.fullAddress}}}})
                       .toJson());
        // Closing writes out what QFile still buffers, so it must come before the reload that
        // reads the file.
        file.close();
        // The variable names the file to read, and the reload after it makes the new content
        // count. Without the reload the next line would see the previous case's settings.
        qputenv("QUILLBOX_INFO", QFile::encodeName(path));
        InfoDictionary::reload();
        EXPECT_EQ(AIGatewayService::gatewayBaseAddress(), c.expected);
    }
}

TEST_F(GatewayServiceTest, AnAddressWithoutAHostIsNoGatewayURL)
{
    EXPECT_THROW(AIGatewayService::gatewayURL(QStringLiteral("https://"), QStringLiteral("/v2/grammar")),
                 AIGatewayError);
    EXPECT_EQ(AIGatewayService::gatewayURL(QStringLiteral("https://gw.example"), QStringLiteral("/v1/chat")),
              QUrl(QStringLiteral("https://gw.example/v1/chat")));
}

TEST_F(GatewayServiceTest, ABodyThatCannotBeEncodedIsNeverSent)
{
    // Half of a surrogate pair is no character, so it has no valid UTF-8 form and cannot go into a
    // JSON body.
    const QString unpaired(QChar(0xd800));
    auto stream = service.chatStream({{QUuid::createUuid(), ChatMessage::RoleType::User, unpaired}}, ChatMode::General);
    // Starting the chat does not throw. The encoding error arrives through the stream, with no
    // values before it.
    const StreamOutcome<QString> outcome = drain(stream);
    EXPECT_TRUE(outcome.values.isEmpty());
    EXPECT_TRUE(errorAs<JsonEncodingError>(outcome.error));

    // The same text through a plain call gives an empty optional, and the error turns into a log
    // line and a report.
    const QString output = capturedOutput([&] { EXPECT_FALSE(QCoro::waitFor(service.checkGrammar(unpaired, "en"))); });
    EXPECT_EQ(output,
              QStringLiteral("BX: [AIGatewayService] - ERROR: grammar failed: a text holds an unpaired "
                             "surrogate and cannot be written as JSON\n"));
    // Both calls have failed by now, yet there is one bare report: the chat stream hands its error
    // to the reader and adds none here.
    EXPECT_EQ(plainReports().size(), 1);
    EXPECT_TRUE(gateway.requests().isEmpty());
}
