/*
 * Runs AIGatewaySSEStream against a loopback server whose replies are scripted step by step, and
 * checks the deltas that come out, the error that ends the stream and what reaches the error
 * reporter. A test scripts a path, starts a stream with a request maker and usually drains it into
 * an outcome of values and an optional error. Failures of the transport are expected to give one
 * report; bad statuses, error events from the server and a consumer that leaves give none. Tests
 * of time limits create a ManualClock before the stream starts and move it by hand.
 */
#include "Quillbox/core/AIGatewaySSEStream.h"
#include "Quillbox/core/AIGatewayError.h"
#include "Quillbox/platform/cloud/CloudAuthError.h"
#include "Quillbox/platform/network/URLError.h"
#include "Quillbox/platform/network/URLSession.h"
#include "support/ManualClock.h"
#include "support/MessageRecorder.h"
#include "support/SpinUntil.h"
#include "tests/core/GatewayTesting.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace quillbox;
using namespace quillbox::test;
using namespace std::chrono_literals;
using Gateway = LoopbackGateway;

namespace {

// Fixed, so that a report's request_id tag can be compared with the header the request carried.
const QByteArray requestId = "5F0C6D4A-1B2C-4D3E-8F90-A1B2C3D4E5F6";

class SSEStreamTest : public testing::Test
{
protected:
    // Returns a maker, not a request, because the stream asks for its request itself. The path is
    // appended to the base address as it is, so it needs its leading slash. Without arguments,
    // both time limits are URLRequest's own defaults.
    AIGatewaySSEStream::RequestMaker requestTo(const QByteArray &path,
                                               std::chrono::milliseconds timeout = URLRequest().timeout,
                                               std::chrono::milliseconds deadline = URLRequest().deadline) const
    {
        URLRequest request;
        request.timeout = timeout;
        request.deadline = deadline;
        request.url = QUrl(gateway.baseAddress().toString() + QString::fromLatin1(path));
        request.method = "POST";
        request.setHeader("X-Request-ID", requestId);
        request.setHeader("Accept", "text/event-stream");
        request.body = "{}";
        // A copy: QCoro moves from a co_returned lvalue, which would empty the capture for a later call.
        return [request]() -> QCoro::Task<URLRequest> { co_return URLRequest(request); };
    }

    // Drains to the end of the stream, so the steps have to finish by themselves; a Stall here
    // would leave the drain waiting for a time limit.
    StreamOutcome<QString> streamOf(const QList<Gateway::Step> &steps, int status = 200)
    {
        gateway.on("/stream").stream(steps, status);
        AIGatewaySSEStream::DeltaStream stream = AIGatewaySSEStream::start(requestTo("/stream"));
        return drain(stream);
    }

    // Building the JSON with Qt escapes quotes and line breaks in the delta. Compact output
    // matters: indented JSON would spread over several lines, and only the first would start with
    // "data: ".
    static Gateway::Chunk chunkEvent(const QString &delta)
    {
        return Gateway::Chunk("event: chunk\ndata: "
                              + QJsonDocument(QJsonObject{{"delta", delta}}).toJson(QJsonDocument::Compact) + "\n\n");
    }

    // Declared before the gateway, so it is constructed first and destroyed last.
    RecordingErrorReporter reporter;
    Gateway gateway;
};

} // namespace

TEST_F(SSEStreamTest, FollowsTheEventRulesLineByLine)
{
    struct Case {
        const char *name;
        QByteArray body;
        QStringList deltas;
        std::optional<QString> serverError; // absent: a normal end
    };
    // An event name holds until a blank line or the next event line, and each data line is handled
    // alone instead of being joined with its neighbours: in the first row one chunk event yields
    // both "one" and "two". A done event ends the stream only at its first data line. The error
    // rows show "stream_failed" standing in when the server gives no readable message. In the CR
    // and CRLF row, the last line has no ending and its "b" must still arrive.
    const Case cases[] = {
        {"two data lines under one chunk event, then done",
         "event: chunk\ndata: {\"delta\":\"one\"}\ndata: {\"delta\":\"two\"}\n\nevent: done\ndata: {}\n",
         {"one", "two"},
         std::nullopt},
        {"data before any event and after a blank line is ignored",
         "data: {\"delta\":\"x\"}\nevent: chunk\ndata: {\"delta\":\"a\"}\n\ndata: {\"delta\":\"y\"}\n",
         {"a"},
         std::nullopt},
        {"event names are trimmed of spaces and tabs, not of case",
         "event:chunk\ndata:{\"delta\":\"a\"}\nevent: \t chunk \t\ndata: {\"delta\":\"b\"}\nevent: Chunk\ndata: "
         "{\"delta\":\"c\"}\n",
         {"a", "b"},
         std::nullopt},
        {"a chunk that is not JSON, without delta or with a null delta is skipped; an empty one counts",
         "event: chunk\ndata: nope\ndata: {}\ndata: {\"delta\":null}\ndata: {\"delta\":\"\"}\ndata: {\"delta\":\" a "
         "\"}\n",
         {"", " a "},
         std::nullopt},
        {"comments, ids and unknown events change nothing",
         ": keep-alive\nid: 7\nretry: 10\nevent: ping\ndata: {\"delta\":\"p\"}\nevent: chunk\ndata: "
         "{\"delta\":\"a\"}\n",
         {"a"},
         std::nullopt},
        {"nothing after the first data line of done is read",
         "event: chunk\ndata: {\"delta\":\"a\"}\nevent: done\ndata: x\nevent: chunk\ndata: {\"delta\":\"late\"}\n",
         {"a"},
         std::nullopt},
        {"a done event without data ends nothing",
         "event: done\n\nevent: chunk\ndata: {\"delta\":\"a\"}\n",
         {"a"},
         std::nullopt},
        {"an error event carries the server's message",
         "event: chunk\ndata: {\"delta\":\"a\"}\nevent: error\ndata: {\"message\":\"overloaded\"}\n",
         {"a"},
         "overloaded"},
        {"an error event without a message", "event: error\ndata: {}\n", {}, "stream_failed"},
        {"an error event that is not JSON", "event: error\ndata: oops\n", {}, "stream_failed"},
        {"CR and CRLF line endings",
         "event: chunk\rdata: {\"delta\":\"a\"}\r\n\r\nevent: chunk\r\ndata: {\"delta\":\"b\"}",
         {"a", "b"},
         std::nullopt},
        {"a non-breaking space around the data is trimmed too",
         "event: chunk\ndata:\xc2\xa0{\"delta\":\"a\"}\xc2\xa0\n",
         {"a"},
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The body goes out as a single chunk, so these rows test line rules only; splits between
        // reads have their own test.
        const StreamOutcome<QString> outcome = streamOf({Gateway::Chunk(c.body)});
        // Checked for failing rows too: deltas that came before an error event must still reach
        // the consumer.
        EXPECT_EQ(outcome.values, c.deltas);
        const auto error = errorAs<AIGatewayError>(outcome.error);
        if (c.serverError) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->errorCase(), AIGatewayError::Case::ServerStream);
            EXPECT_EQ(error->reason(), *c.serverError);
        } else {
            EXPECT_FALSE(outcome.error);
        }
    }
    // The reporter collects over all rows, so one check at the end covers them. An error event
    // sent by the server is an answer, not a transport failure, and is not reported.
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(SSEStreamTest, JoinsLinesAndCharactersSplitAcrossReads)
{
    // Three bytes in UTF-8. The script sends two of them in one chunk and the third in the next,
    // so decoding each read by itself would damage the character.
    const QByteArray euro = "\xe2\x82\xac";
    // The pauses make the chunks arrive as separate reads. CR at the end of one and LF at the
    // start of the next must count as one line ending; taken as two, they would form a blank line,
    // clear the event name and lose the data that follows. The last line has no ending and still
    // belongs to the chunk event, as no blank line came between.
    const StreamOutcome<QString> outcome = streamOf({
        Gateway::Chunk("event: chunk\r"),
        Gateway::Delay{40ms},
        Gateway::Chunk("\ndata: {\"delta\":\"5 " + euro.left(2)),
        Gateway::Delay{40ms},
        Gateway::Chunk(euro.mid(2) + "\"}\r"),
        Gateway::Delay{40ms},
        Gateway::Chunk("\ndata: {\"delta\":\"end\"}"),
    });
    EXPECT_EQ(outcome.values, (QStringList{QStringLiteral("5 €"), QStringLiteral("end")}));
    EXPECT_FALSE(outcome.error);
}

TEST_F(SSEStreamTest, StatusesOutsideTheSuccessRangeEndWithTheStatusUnread)
{
    struct Case {
        int status;
        std::optional<int> failure;
    };
    // 299 and 300 sit on either side of the upper limit, and 199 lies just below the lower one.
    const Case cases[] = {{204, std::nullopt}, {299, std::nullopt}, {199, 199}, {300, 300}, {500, 500}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        // A 204 reply has no body in HTTP. The others carry a valid chunk event, so a failing
        // status that was read anyway would show up as a delta.
        gateway.on("/status").respond(c.status, c.status == 204 ? "" : "event: chunk\ndata: {\"delta\":\"a\"}\n",
                                      "text/event-stream");
        AIGatewaySSEStream::DeltaStream stream = AIGatewaySSEStream::start(requestTo("/status"));
        const StreamOutcome<QString> outcome = drain(stream);
        if (c.failure) {
            EXPECT_TRUE(outcome.values.isEmpty());
            const auto error = errorAs<AIGatewayError>(outcome.error);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->errorCase(), AIGatewayError::Case::HttpStatus);
            EXPECT_EQ(error->statusCode(), *c.failure);
        } else {
            EXPECT_FALSE(outcome.error);
        }
        // Clears the route before the next status is scripted on it.
        gateway.on("/status") = {};
    }
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(SSEStreamTest, AnErrorStatusEndsTheReplyWithoutQtComplaining)
{
    // Qt delivers the status as the reply's error just before the reply finishes; the reader stops
    // at the status, so the reply is ended while that error may still be on its way. Repeated,
    // since the timing differs from run to run.
    gateway.on("/failing").respond(500, R"({"error":"internal"})");
    // Has to exist before the first attempt, so that messages from all the attempts are caught.
    const test::MessageRecorder messages;
    for (int attempt = 0; attempt < 40; ++attempt) {
        AIGatewaySSEStream::DeltaStream stream = AIGatewaySSEStream::start(requestTo("/failing"));
        const auto error = errorAs<AIGatewayError>(drain(stream).error);
        ASSERT_TRUE(error);
        ASSERT_EQ(error->statusCode(), 500);
    }
    // One more answer, delivered by Qt's network thread after everything it sent for the others.
    gateway.on("/ok").respond(200, "{}");
    URLRequest last;
    last.url = QUrl(gateway.baseAddress().toString() + QStringLiteral("/ok"));
    EXPECT_EQ(QCoro::waitFor(URLSession::shared().data(last)).statusCode, 200);
    // Comparing with an empty list, instead of checking the size, prints the stray messages when
    // the test fails.
    EXPECT_EQ(messages.messages(), QStringList());
}

TEST_F(SSEStreamTest, ADropAfterThreeChunksReportsAStallMidStream)
{
    // The connection is dropped without a done event. The pause before the drop gives the third
    // chunk time to be read, since the count of chunks and the phase below depend on it.
    gateway.on("/stream").cutShort({
        Gateway::Delay{20ms},
        chunkEvent("a"),
        chunkEvent("b"),
        Gateway::Delay{20ms},
        chunkEvent("c"),
        Gateway::Delay{20ms},
    });
    AIGatewaySSEStream::DeltaStream stream = AIGatewaySSEStream::start(requestTo("/stream"));
    const StreamOutcome<QString> outcome = drain(stream);
    EXPECT_EQ(outcome.values, (QStringList{"a", "b", "c"}));
    const auto error = errorAs<URLError>(outcome.error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), URLError::NetworkConnectionLost);

    ASSERT_EQ(reporter.reports().size(), 1);
    const auto report = reporter.reports().first();
    EXPECT_EQ(report.message, QStringLiteral("ai-gateway stream transport failed: networkConnectionLost"));
    ASSERT_TRUE(report.scope);
    const auto tags = report.scope->tags();
    EXPECT_EQ(report.scope->level(), ReportScope::Level::Error);
    EXPECT_EQ(tags.value("logger"), QStringLiteral("AIGatewaySSEStream"));
    EXPECT_EQ(tags.value("stage"), QStringLiteral("transport"));
    EXPECT_EQ(tags.value("host"), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(tags.value("endpoint"), QStringLiteral("/stream"));
    EXPECT_EQ(tags.value("error_code"), QStringLiteral("-1005"));
    EXPECT_EQ(tags.value("transport_phase"), QStringLiteral("stalled_mid_stream"));
    EXPECT_EQ(tags.value("request_id"), QString::fromLatin1(requestId));
    const auto extras = report.scope->extras();
    EXPECT_EQ(extras.value("chunks_received").toLongLong(), 3);
    EXPECT_TRUE(extras.contains("ttfb_ms"));
    EXPECT_TRUE(extras.contains("first_chunk_ms"));
    // These times come from the real clock and vary, so only their order is checked: headers, then
    // first chunk, then the end.
    EXPECT_GE(extras.value("first_chunk_ms").toLongLong(), extras.value("ttfb_ms").toLongLong());
    EXPECT_GE(extras.value("elapsed_ms").toLongLong(), extras.value("first_chunk_ms").toLongLong());
    EXPECT_EQ(extras.value("error").toString(), error->description());
    // The request id is not part of the fingerprint, so repeated failures with the same endpoint,
    // code and phase share one.
    EXPECT_EQ(report.scope->fingerprint(),
              (QStringList{"ai-gateway-transport", "/stream", "-1005", "stalled_mid_stream"}));
}

TEST_F(SSEStreamTest, TimeOutsReportHowFarTheStreamGot)
{
    struct Case {
        const char *name;
        QList<Gateway::Step> steps;
        bool hang; // no headers at all
        QString phase;
    };
    // The phase follows from how far the reply got: no headers gives no_response, and headers
    // without a chunk give headers_no_chunks. Once a chunk has arrived it is stalled_mid_stream,
    // as in the test of the dropped connection.
    const Case cases[] = {
        {"before the headers", {}, true, "no_response"},
        {"after the headers", {Gateway::Stall{}}, false, "headers_no_chunks"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Created before the stream so that the stream's time limits run on it, and anew for each
        // case so that elapsed_ms comes out as exactly 60000.
        test::ManualClock scheduler;
        // The reporter belongs to the fixture; without this, the second case would find the first
        // one's report as well.
        reporter.clear();
        if (c.hang)
            gateway.on("/idle").hang();
        else
            gateway.on("/idle").stream(c.steps);
        AIGatewaySSEStream::DeltaStream stream = AIGatewaySSEStream::start(requestTo("/idle"));
        // Both cases use the same gateway, so the wait is for one request more than the count so
        // far, not for a fixed number.
        const int before = gateway.requests().size();
        ASSERT_TRUE(gateway.waitForRequests(before + 1));
        // A condition that never holds makes spinUntil run the event loop for the full 50 ms of
        // real time, which does not move the manual clock.
        spinUntil([] { return false; }, 50ms); // lets the headers arrive when there are any
        scheduler.advance(60s);
        const StreamOutcome<QString> outcome = drain(stream);
        gateway.on("/idle") = {};

        const auto error = errorAs<URLError>(outcome.error);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), URLError::TimedOut);
        ASSERT_EQ(reporter.reports().size(), 1);
        const auto scope = *reporter.reports().first().scope;
        EXPECT_EQ(scope.tags().value("transport_phase"), c.phase);
        EXPECT_EQ(scope.tags().value("error_code"), QStringLiteral("-1001"));
        EXPECT_EQ(scope.tags().value("request_id"), QString::fromLatin1(requestId));
        EXPECT_EQ(scope.extras().value("elapsed_ms").toLongLong(), 60000);
        EXPECT_EQ(scope.extras().value("chunks_received").toLongLong(), 0);
        // A timing is left out when its moment never came, not written as zero: ttfb_ms needs
        // headers, first_chunk_ms needs a chunk.
        EXPECT_EQ(scope.extras().contains("ttfb_ms"), !c.hang);
        EXPECT_FALSE(scope.extras().contains("first_chunk_ms"));
    }
}

TEST_F(SSEStreamTest, TheDeadlineIsTheLongestWaitForTheNextEvent)
{
    test::ManualClock scheduler;
    // Each Hold keeps the script waiting until release(), so the test decides when the next event
    // goes out relative to the manual clock. The comment line at the end brings bytes but no
    // event, and must not restart the deadline.
    gateway.on("/events").stream({chunkEvent("one"), Gateway::Hold{}, chunkEvent("two"), Gateway::Hold{},
                                  Gateway::Chunk(": still here\n"), Gateway::Stall{}});
    // Bytes keep coming, so only the deadline can end the stream.
    AIGatewaySSEStream::DeltaStream stream = AIGatewaySSEStream::start(requestTo("/events", 1h, 60s));
    QStringList values;
    std::exception_ptr error;
    // Runs beside the test body instead of draining, because the clock has to move between values.
    // The lambda needs its name: the coroutine reaches its captures through the closure, which
    // must live as long as the task.
    const auto consume = [&]() -> QCoro::Task<> {
        try {
            while (const std::optional<QString> value = co_await stream.next())
                values.append(*value);
        } catch (...) {
            // Stored rather than rethrown, so that the test body can poll for the end of the
            // stream.
            error = std::current_exception();
        }
    };
    // QCoro starts a task at once and runs it to its first suspension, so the stream is already
    // being read from here on.
    QCoro::Task<> consuming = consume();
    ASSERT_TRUE(spinUntil([&] { return values.size() == 1; }));
    scheduler.advance(40s);
    gateway.release();
    // The second event has to be received before the clock moves again, because the wait is
    // counted from it.
    ASSERT_TRUE(spinUntil([&] { return values.size() == 2; }));
    scheduler.advance(40s);
    // Lets a timeout that has wrongly fallen due reach the consumer; without it the check below
    // could pass too early.
    spinOnce();
    EXPECT_FALSE(error) << "80 s in, 40 s after the last event";

    gateway.release();
    // 40 s and 30 s make 70 s since "two", past the 60 s deadline. The timeout of 1h is still far
    // off, so it cannot be what ends the stream.
    scheduler.advance(30s);
    ASSERT_TRUE(spinUntil([&] { return error != nullptr; }, 2s)) << "70 s after the last event";
    const auto timedOut = errorAs<URLError>(error);
    ASSERT_TRUE(timedOut);
    EXPECT_EQ(timedOut->code(), URLError::TimedOut);
    EXPECT_EQ(values, (QStringList{"one", "two"}));
}

TEST_F(SSEStreamTest, AConsumerThatStopsEndsTheReadingWithoutAReport)
{
    gateway.on("/stream").stream({chunkEvent("first"), Gateway::Delay{30ms}, chunkEvent("second"), Gateway::Stall{}});
    AIGatewaySSEStream::DeltaStream stream = AIGatewaySSEStream::start(requestTo("/stream"));
    // The limit of 1 makes the consumer leave after the first delta, while the server still has a
    // second one to send.
    const StreamOutcome<QString> outcome = drain(stream, 1);
    EXPECT_EQ(outcome.values, QStringList{"first"});
    // The script ends in a Stall, so the server does not hang up by itself; the disconnect has to
    // come from the client.
    EXPECT_TRUE(gateway.waitForDisconnect());
    // Leaves time for a late report to turn up before checking that there is none.
    spinUntil([] { return false; }, 50ms);
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(SSEStreamTest, AStreamDestroyedWhileReadingStopsCleanly)
{
    gateway.on("/stream").stream({chunkEvent("first"), Gateway::Stall{}});
    {
        // Held by pointer in an inner block so that it is destroyed at the closing brace, in the
        // middle of a read, while the gateway lives on to see the disconnect.
        auto stream
            = std::make_unique<AIGatewaySSEStream::DeltaStream>(AIGatewaySSEStream::start(requestTo("/stream")));
        // The request arrives although next() was never called: reading starts without waiting for
        // a consumer.
        ASSERT_TRUE(gateway.waitForRequests(1));
        spinUntil([] { return false; }, 50ms); // the reader is now waiting for more
    }
    EXPECT_TRUE(gateway.waitForDisconnect());
    spinUntil([] { return false; }, 50ms);
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(SSEStreamTest, ARequestThatCannotBeMadeEndsWithItsErrorAndOnlyURLErrorsAreReported)
{
    struct Case {
        const char *name;
        std::function<void()> fail;
        int reports;
    };
    // Every failure reaches the consumer, but only a URLError is reported, and a cancelled load is
    // left out even so.
    const Case cases[] = {
        {"a sign-in failure", [] { throw CloudAuthError(QStringLiteral("no network for sign-in")); }, 0},
        {"an invalid address", [] { throw AIGatewayError::invalidURL(); }, 0},
        {"a cancelled URL load", [] { throw URLError(URLError::Cancelled); }, 0},
        {"a URL error", [] { throw URLError(URLError::UserAuthenticationRequired); }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reporter.clear();
        // The co_return makes the lambda a coroutine, so the exception is kept in its task and
        // surfaces when the stream awaits the request, not when the maker is called.
        AIGatewaySSEStream::DeltaStream stream
            = AIGatewaySSEStream::start([fail = c.fail]() -> QCoro::Task<URLRequest> {
                  fail();
                  co_return URLRequest();
              });
        const StreamOutcome<QString> outcome = drain(stream);
        EXPECT_TRUE(outcome.error);
        EXPECT_EQ(reporter.reports().size(), c.reports);
    }
    // Each pass clears the reporter, so only the last row's report is left here. That row must
    // stay last, or first() would meet an empty list.
    const auto scope = *reporter.reports().first().scope;
    // With no request to read from, host and endpoint fall back to fixed words, and request_id is
    // left out rather than sent empty.
    EXPECT_EQ(scope.tags().value("host"), QStringLiteral("unknown"));
    EXPECT_EQ(scope.tags().value("endpoint"), QStringLiteral("stream"));
    EXPECT_EQ(scope.tags().value("transport_phase"), QStringLiteral("no_response"));
    EXPECT_FALSE(scope.tags().contains("request_id"));
    // The maker failed in each case, so nothing may have been sent to the server.
    EXPECT_TRUE(gateway.requests().isEmpty());
}
