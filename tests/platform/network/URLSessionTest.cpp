/*
 * Runs the URL session over real loopback connections and checks what a caller gets: a response
 * for any HTTP status, or a URLError when the transfer breaks, times out, is cancelled or grows
 * too large. Tests set a route on a scripted gateway or open a plain TCP server, start a
 * whole-body or streamed transfer, and wait for its result. Where time matters, a manual clock
 * stands in for real waiting. Steps wait for each other, such as for the request to arrive before
 * it is cancelled, so the outcome does not hang on timing.
 */
#include "Quillbox/platform/network/URLSession.h"
#include "Quillbox/platform/concurrency/CancellationSource.h"
#include "Quillbox/platform/concurrency/TaskHandle.h"
#include "Quillbox/platform/network/URLError.h"
#include "support/AwaitTask.h"
#include "support/LoopbackGateway.h"
#include "support/ManualClock.h"
#include "support/MessageRecorder.h"
#include "support/SpinUntil.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

#include <gtest/gtest.h>

using namespace quillbox;
using namespace std::chrono_literals;
using Gateway = quillbox::test::LoopbackGateway;

namespace {

// Each test gets its own gateway, so recorded requests and disconnects start afresh, while the
// session is shared by all tests.
class URLSessionTest : public testing::Test
{
protected:
    URLRequest request(const QByteArray &path) const
    {
        URLRequest request;
        request.url = QUrl(m_gateway.baseAddress().toString() + QString::fromLatin1(path));
        request.method = "POST";
        // The order of these two headers matters: the first test checks that Content-Type still
        // comes before X-Custom when the request arrives.
        request.setHeader("Content-Type", "application/json");
        request.setHeader("X-Custom", "one");
        request.body = "{}";
        return request;
    }

    // Runs the transfer to its end and gives the URL error it failed with.
    static std::optional<URLError> failureOf(QCoro::Task<URLSession::Response> task)
    {
        // An empty result means that the transfer ended without a URLError, which is how tests
        // assert success.
        return test::awaitError<URLError>(std::move(task));
    }

    Gateway m_gateway;
};

} // namespace

TEST_F(URLSessionTest, AnyHttpStatusIsAnAnswerWithItsBody)
{
    m_gateway.on("/missing").respond(404, "not here", "text/plain");
    const URLSession::Response response = QCoro::waitFor(URLSession::shared().data(request("/missing")));
    EXPECT_EQ(response.statusCode, 404);
    EXPECT_EQ(response.body, QByteArray("not here"));

    const auto recorded = m_gateway.requests().value(0);
    EXPECT_EQ(recorded.method, QByteArray("POST"));
    EXPECT_EQ(recorded.body, QByteArray("{}"));
    QList<QByteArray> names;
    for (const auto &header : recorded.headers)
        names.append(header.first);
    EXPECT_LT(names.indexOf("Content-Type"), names.indexOf("X-Custom"));

    // Qt files these statuses under error kinds that also name transport failures.
    for (const int status : {400, 401, 403, 409, 500, 503}) {
        SCOPED_TRACE(status);
        m_gateway.on("/status").respond(status, R"({"error":{}})", "application/json");
        // Only the error comes back from failureOf, so the request is sent a second time to look
        // at the status and body.
        const std::optional<URLError> failure = failureOf(URLSession::shared().data(request("/status")));
        ASSERT_FALSE(failure) << failure->description().toStdString();
        const URLSession::Response answer = QCoro::waitFor(URLSession::shared().data(request("/status")));
        EXPECT_EQ(answer.statusCode, status);
        EXPECT_EQ(answer.body, QByteArray(R"({"error":{}})"));
    }
}

TEST_F(URLSessionTest, TheIdleTimeoutIsOurOwnTimerAndGivesTimedOut)
{
    // Has to stand before the transfer starts, because the transfer's idle timer is to run on this
    // clock.
    test::ManualClock scheduler;
    m_gateway.on("/slow").hang();
    auto task = URLSession::shared().data(request("/slow"));
    ASSERT_TRUE(m_gateway.waitForRequests(1));
    // The request sets no timeout of its own, so this pins the default at 60 s: after 59 s the
    // task is still pending, and one more second ends it.
    scheduler.advance(59s);
    // Gives the event loop a turn, so that a timer that fired too early would show in the next
    // check.
    test::spinOnce();
    EXPECT_FALSE(task.isReady());
    scheduler.advance(1s);
    const auto error = failureOf(std::move(task));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), URLError::TimedOut);
    EXPECT_EQ(error->failingURL().path(), QStringLiteral("/slow"));
    // Failing the task is not enough: the connection to the server must be closed as well.
    EXPECT_TRUE(m_gateway.waitForDisconnect());
}

TEST_F(URLSessionTest, CancellingTheTokenAbortsAtOnceAndGivesCancelled)
{
    m_gateway.on("/slow").hang();
    CancellationSource source;
    auto task = URLSession::shared().data(request("/slow"), source.token());
    // The cancellation is to hit a transfer that is under way, not one that has yet to be sent.
    ASSERT_TRUE(m_gateway.waitForRequests(1));
    source.cancel();
    const auto error = failureOf(std::move(task));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), URLError::Cancelled);
    EXPECT_TRUE(m_gateway.waitForDisconnect());
}

TEST_F(URLSessionTest, AHandleCancelledAroundARequestEndsItQuietly)
{
    // Set once the body is waiting where the cancellation is to catch it.
    bool waiting = false;
    // The transfer is started before the flag goes up, so a cancellation that waits for the flag
    // finds the body suspended on a running transfer.
    const auto whole = [&](CancellationToken token) -> QCoro::Task<> {
        auto transfer = URLSession::shared().data(request("/cancel"), token);
        waiting = true;
        co_await transfer;
    };
    // The flag goes up only after a first piece. The next call then waits on the stalled stream,
    // and that is where the cancellation arrives.
    const auto streamed = [&](CancellationToken token) -> QCoro::Task<> {
        URLSession::Bytes bytes = co_await URLSession::shared().bytes(request("/cancel"), token);
        while (co_await bytes.next())
            waiting = true;
    };
    struct Case {
        const char *name;
        Gateway::Route answer;
        TaskHandle::Body body;
    };
    const Case cases[] = {
        {"before the answer", Gateway::Route().hang(), whole},
        {"in the middle of a streamed body", Gateway::Route().stream({Gateway::Chunk("first"), Gateway::Stall{}}),
         streamed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_gateway.on("/cancel") = c.answer;
        waiting = false;
        // Both cases use the same gateway and its counts keep growing, so each case waits for one
        // more than it found.
        const int requestsBefore = m_gateway.requests().size();
        const int disconnectsBefore = m_gateway.disconnects();
        // Stands before the handle starts, so that a message logged at any point of the run is
        // caught.
        const test::MessageRecorder messages;
        TaskHandle handle = TaskHandle::start(c.body);
        ASSERT_TRUE(m_gateway.waitForRequests(requestsBefore + 1));
        ASSERT_TRUE(test::spinUntil([&] { return waiting; }));
        handle.cancel();
        ASSERT_TRUE(test::spinUntil([&] { return !handle.isRunning(); }));
        // The disconnect is awaited before the messages are compared, so that a warning logged
        // while the connection is torn down counts too.
        ASSERT_TRUE(test::spinUntil([&] { return m_gateway.disconnects() > disconnectsBefore; }));
        EXPECT_EQ(messages.messages(), QStringList());
    }
}

TEST_F(URLSessionTest, AStreamedBodyArrivesInPiecesThenTheDropFails)
{
    // The delay keeps the two chunks apart, and the connection is then dropped without a regular
    // end of the body.
    m_gateway.on("/stream").cutShort({Gateway::Chunk("first"), Gateway::Delay{30ms}, Gateway::Chunk("second")},
                                     "application/octet-stream");
    std::optional<int> status;
    QByteArray received;
    std::optional<URLError> failure;
    // The closure is a temporary that lives to the end of this statement. That is long enough for
    // its captures, because waitFor returns only when the coroutine is done.
    QCoro::waitFor([&]() -> QCoro::Task<> {
        URLSession::Bytes bytes = co_await URLSession::shared().bytes(request("/stream"));
        status = bytes.statusCode();
        // Covers only the reading: the drop must surface from next(), after the pieces that did
        // arrive. A failure to open the stream would leave the coroutine and fail the test.
        try {
            while (const auto piece = co_await bytes.next())
                received += *piece;
        } catch (const URLError &error) {
            failure = error;
        }
    }());
    EXPECT_EQ(status, 200);
    EXPECT_EQ(received, QByteArray("firstsecond"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), URLError::NetworkConnectionLost);
}

TEST_F(URLSessionTest, ABodyShortOfItsStatedLengthIsALostConnection)
{
    struct Case {
        const char *name;
        QByteArray method;
        QByteArray answer;
        // Empty where the transfer has to succeed.
        std::optional<URLError::Code> failure;
    };
    // The first answer states 100 bytes but sends 9, so the connection counts as lost. A 304
    // carries no body, so its 100 leaves nothing missing. Without a stated length, the close of
    // the connection is the regular end.
    const Case cases[] = {
        {"a body cut off before its length", "POST",
         "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly part",
         URLError::NetworkConnectionLost},
        {"a body of its length", "POST", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nall!",
         std::nullopt},
        {"a not-modified answer stating its resource's length", "POST",
         "HTTP/1.1 304 Not Modified\r\nContent-Length: 100\r\nConnection: close\r\n\r\n", std::nullopt},
        {"no stated length", "POST", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nto the close", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from an empty route, so that nothing of the previous case's answer remains.
        m_gateway.on("/cut") = {};
        m_gateway.on("/cut").raw({Gateway::Chunk(c.answer)});
        URLRequest cut = request("/cut");
        cut.method = c.method;
        const std::optional<URLError> failure = failureOf(URLSession::shared().data(cut));
        ASSERT_EQ(failure.has_value(), c.failure.has_value());
        if (failure) {
            EXPECT_EQ(failure->code(), *c.failure);
        }
    }
}

TEST_F(URLSessionTest, AnEndlessBodyIsCutOffAtTheRequestsSize)
{
    // More than the size, and then never an end.
    QList<Gateway::Step> endless;
    // 40 pieces of 16 KiB make 640 KiB, two and a half times the 256 KiB that the request allows.
    for (int piece = 0; piece < 40; ++piece)
        endless.append(Gateway::Chunk(QByteArray(16 * 1024, 'x')));
    endless.append(Gateway::Stall{});
    m_gateway.on("/endless").stream(endless);
    URLRequest bounded = request("/endless");
    bounded.maximumBodySize = 256 * 1024;
    // Without the size, the idle time-out would end it: soon, so a missing cut fails fast.
    bounded.timeout = 2s;

    const std::optional<URLError> whole = failureOf(URLSession::shared().data(bounded));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->code(), URLError::DataLengthExceedsMaximum);

    qint64 received = 0;
    const std::optional<URLError> streamed = test::awaitError<URLError>([&]() -> QCoro::Task<> {
        URLSession::Bytes bytes = co_await URLSession::shared().bytes(bounded);
        while (const auto piece = co_await bytes.next())
            received += piece->size();
    }());
    ASSERT_TRUE(streamed);
    EXPECT_EQ(streamed->code(), URLError::DataLengthExceedsMaximum);
    // The limit also holds for what the reader was handed before the failure, not only for the
    // moment of the cut.
    EXPECT_LE(received, bounded.maximumBodySize);
    // One disconnect for the whole-body transfer and one for the streamed one: passing the limit
    // must close the connection each time.
    EXPECT_TRUE(test::spinUntil([&] { return m_gateway.disconnects() >= 2; }));
}

TEST_F(URLSessionTest, TheDeadlineCountsTheWholeAnswerUnlessTheReaderRestartsIt)
{
    struct Case {
        const char *name;
        bool restartOnEachPiece;
    };
    const Case cases[] = {{"the whole answer", false}, {"restarted on each piece", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::ManualClock clock;
        // Each Hold keeps the next chunk back until release(), so the test decides at what clock
        // time "b" and "c" arrive.
        m_gateway.on("/trickle") = Gateway::Route().stream({Gateway::Chunk("a"), Gateway::Hold{}, Gateway::Chunk("b"),
                                                            Gateway::Hold{}, Gateway::Chunk("c"), Gateway::Stall{}});
        URLRequest trickle = request("/trickle");
        // Data keeps coming, so only the deadline can end it.
        trickle.timeout = 1h;
        trickle.deadline = 60s;
        QByteArray received;
        std::optional<URLError> failure;
        // The closure has a name because the coroutine keeps using its captures after the
        // statement that starts it. It is declared before the task, so it also outlives it.
        const auto read = [&]() -> QCoro::Task<> {
            try {
                URLSession::Bytes bytes = co_await URLSession::shared().bytes(trickle);
                while (const auto piece = co_await bytes.next()) {
                    received += *piece;
                    if (c.restartOnEachPiece)
                        bytes.restartDeadline();
                }
            } catch (const URLError &error) {
                failure = error;
            }
        };
        QCoro::Task<> reading = read();
        ASSERT_TRUE(test::spinUntil([&] { return received == "a"; }));
        clock.advance(40s);
        m_gateway.release();
        // The clock may move only after the piece has been read. The reader restarts the deadline
        // in the same step, without suspending, so it counts from 40 s and not from a later time.
        ASSERT_TRUE(test::spinUntil([&] { return received == "ab"; }));
        // Now 80 s after the request. Without restarts the 60 s deadline has passed; with a
        // restart at "b", at 40 s, it lies at 100 s.
        clock.advance(40s);
        test::spinOnce();
        if (!c.restartOnEachPiece) {
            ASSERT_TRUE(test::spinUntil([&] { return failure.has_value(); }, 2s)) << "80 s after the request";
            EXPECT_EQ(failure->code(), URLError::TimedOut);
            // The transfer is over in this case, so there is no reader left for "c".
            continue;
        }
        EXPECT_FALSE(failure) << "40 s after the last piece";
        m_gateway.release();
        ASSERT_TRUE(test::spinUntil([&] { return received == "abc"; }));
        // The piece "c" came at 80 s and moved the deadline to 140 s, which this step just
        // reaches.
        clock.advance(60s);
        ASSERT_TRUE(test::spinUntil([&] { return failure.has_value(); }, 2s));
        EXPECT_EQ(failure->code(), URLError::TimedOut);
    }
}

TEST_F(URLSessionTest, ARefusedConnectionGivesCannotConnect)
{
    quint16 closedPort = 0;
    {
        // The system gives the server a free port, and leaving the block closes it again, so that
        // a connection to that port is refused.
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        closedPort = server.serverPort();
    }
    URLRequest refused;
    refused.url = QUrl(QStringLiteral("http://127.0.0.1:%1/v1/chat").arg(closedPort));
    const auto error = failureOf(URLSession::shared().data(refused));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), URLError::CannotConnectToHost);
    // The error names the URL that was asked for, so a caller can tell which request failed.
    EXPECT_EQ(error->failingURL(), refused.url);
}

TEST_F(URLSessionTest, ACredentialFollowsNoRedirectToAnotherOrigin)
{
    Gateway elsewhere;
    // A 307 tells the client to repeat the request with the same method and body, so a token in
    // the body would travel along just like one in a header.
    const auto redirectTo = [](const QUrl &target) {
        return Gateway::Chunk("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + target.toEncoded()
                              + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    };
    elsewhere.on("/token").respond(200, "{}");
    m_gateway.on("/same").respond(200, R"({"here":true})");

    struct Case {
        const char *name;
        QByteArray header;
        QByteArray body;
    };
    const Case cases[] = {
        {"a bearer token in a header", "Bearer id-token-5e1f", "{}"},
        {"a refresh token in the body", {}, "grant_type=refresh_token&refresh_token=refresh-5e1f"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        URLRequest sent = request("/moved");
        if (!c.header.isEmpty())
            sent.setHeader("Authorization", c.header);
        sent.body = c.body;

        // To another port of the same host: another origin.
        m_gateway.on("/moved").raw({redirectTo(QUrl(elsewhere.baseAddress().toString() + QStringLiteral("/token")))});
        const std::optional<URLError> failure = failureOf(URLSession::shared().data(sent));
        ASSERT_TRUE(failure);
        // The refused redirect ends as an error of its own rather than as a response with status
        // 307, and the other server must not have seen a request at all.
        EXPECT_EQ(failure->code(), URLError::BadServerResponse);
        EXPECT_TRUE(elsewhere.requests().isEmpty());

        // Within the origin the redirect is followed, with the credential.
        m_gateway.on("/moved") = {};
        m_gateway.on("/moved").raw({redirectTo(QUrl(m_gateway.baseAddress().toString() + QStringLiteral("/same")))});
        const URLSession::Response response = QCoro::waitFor(URLSession::shared().data(sent));
        EXPECT_EQ(response.statusCode, 200);
        EXPECT_EQ(response.body, QByteArray(R"({"here":true})"));
        // The gateway records both requests, first the one to the old path and then the repeated
        // one, so the last entry is the one that followed the redirect.
        const auto followed = m_gateway.requests().constLast();
        EXPECT_EQ(followed.path, QByteArray("/same"));
        EXPECT_EQ(followed.body, c.body);
        m_gateway.on("/moved") = {};
    }
}

TEST_F(URLSessionTest, AStreamedAnswerWaitsInTheNetworkWhileItsReaderIsBusy)
{
    // A server that pushes a long body as fast as the connection takes it.
    constexpr qint64 bodySize = 16 * 1024 * 1024;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // Counts what the server's socket has passed on to the system, not what the client has read.
    qint64 written = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::bytesWritten, [&](qint64 bytes) { written += bytes; });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            if (!socket->readAll().contains("\r\n\r\n"))
                return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                          + QByteArray::number(bodySize) + "\r\nConnection: close\r\n\r\n");
            socket->write(QByteArray(bodySize, 'x'));
        });
    });
    URLRequest streamed;
    streamed.url = QUrl(QStringLiteral("http://127.0.0.1:%1/long").arg(server.serverPort()));
    // Twice the body, so that the size limit cannot end the transfer and only the buffering is
    // tested.
    streamed.maximumBodySize = 2 * bodySize;

    // Shows how much was buffered while the reader was idle: without a bound, a single piece could
    // hold megabytes of the 16 MiB body.
    qint64 largestPiece = 0;
    qint64 received = 0;
    QCoro::waitFor([&]() -> QCoro::Task<> {
        // The wait below runs the event loop without asking for a piece. Its result is not
        // checked, because a stream that holds back lets it run its full second.
        URLSession::Bytes bytes = co_await URLSession::shared().bytes(streamed);
        // The reader is busy elsewhere while the server gets the time to push the whole body.
        test::spinUntil([&] { return written >= bodySize; }, 1s);
        while (const auto piece = co_await bytes.next()) {
            largestPiece = std::max<qint64>(largestPiece, piece->size());
            received += piece->size();
        }
    }());
    // Holding the server back must not lose any of the body.
    EXPECT_EQ(received, bodySize);
    // Qt may take a block beyond the bound before it stops.
    EXPECT_LE(largestPiece, 2 * URLSession::streamBufferSize);
}
