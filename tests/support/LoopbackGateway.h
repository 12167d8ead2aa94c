#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

class QTcpServer;
class QTcpSocket;

namespace quillbox::test {

// A small HTTP/1.1 server on 127.0.0.1 that answers scripted statuses, bodies and streamed events,
// and records every request. Runs on the GUI thread: tests spin the event loop while it answers.
//
//   LoopbackGateway gateway;
//   gateway.installAsGateway();                       // the gateway and dictionary addresses point here
//   gateway.on("/v3/grammar").respond(200, R"({"text":"","errors":[]})");
//   gateway.on("/v1/chat").stream({Chunk("event: chunk\n"), Delay{50ms}, Drop{}});
//   ... gateway.requests(), gateway.waitForDisconnect()
//
// Every answer closes its connection ("Connection: close"). A path without a route answers 404.
class LoopbackGateway : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(LoopbackGateway)

public:
    // Bytes written as they stand: a streamed answer sends each as one HTTP chunk, at once.
    struct Chunk {
        QByteArray bytes;
        Chunk(QByteArray text)
            : bytes(std::move(text))
        {
        }
        Chunk(const char *text)
            : bytes(text)
        {
        }
    };
    // Waits before the next step.
    struct Delay {
        std::chrono::milliseconds duration;
    };
    // Closes the connection abruptly, without ending the answer. Qt's HTTP reader may take a close
    // inside a chunked answer as its end, so a lost connection is shown with cutShort().
    struct Drop {
    };
    // Writes nothing more and keeps the connection open until the client goes.
    struct Stall {
    };
    // Waits until the test calls release().
    struct Hold {
    };
    using Step = std::variant<Chunk, Delay, Drop, Stall, Hold>;

    struct RecordedRequest {
        QByteArray method;
        QByteArray path;
        // As received, in order.
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // The first header of that name (compared without case).
        std::optional<QByteArray> header(const QByteArray &name) const;
    };

    // The answers of one path: each request takes the next one; the last answers all further requests.
    class Route
    {
    public:
        // A whole answer with a Content-Length.
        Route &respond(int status, QByteArray body, QByteArray contentType = "application/json");
        // Headers at once (chunked, "text/event-stream"), then the steps; the answer ends properly
        // after the last step unless a Drop or Stall came first.
        Route &stream(QList<Step> steps, int status = 200);
        // No status line and no framing: the chunks' bytes go out as they stand, then the
        // connection closes.
        Route &raw(QList<Step> steps);
        // A 200 answer of that type whose Content-Length promises more than the steps' chunks,
        // which go out as they stand; then the connection closes: a connection lost mid-answer.
        Route &cutShort(QList<Step> steps, QByteArray contentType = "text/event-stream");
        // Reads the request and never answers.
        Route &hang();
        // A whole answer, held back until the test calls release().
        Route &respondOnRelease(int status, QByteArray body, QByteArray contentType = "application/json");

    private:
        friend class LoopbackGateway;
        struct Answer {
            enum class Kind { Whole, Stream, Raw } kind = Kind::Whole;
            int status = 200;
            QByteArray contentType;
            QByteArray body;
            QList<Step> steps;
        };
        QList<Answer> m_answers;
        int m_served = 0;
    };

    explicit LoopbackGateway(QObject *parent = nullptr);
    ~LoopbackGateway() override;

    // "http://127.0.0.1:<port>"
    QUrl baseAddress() const;
    // One event of a streamed answer that carries a piece of text ("event: chunk", {"delta": text}).
    static Chunk deltaEvent(const QString &text);
    // The deployment settings of an Info.json whose gateway and dictionary are this server.
    QJsonObject deploymentSettings() const;
    // Writes an Info.json whose gateway and dictionary base addresses are this server, points
    // QUILLBOX_INFO at it and reloads the information dictionary; the destructor restores the
    // previous QUILLBOX_INFO.
    void installAsGateway();

    Route &on(const QByteArray &path);

    QList<RecordedRequest> requests() const;
    // Spins the event loop until that many requests have arrived.
    bool waitForRequests(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // Lets every held answer go on.
    void release();

    // How many clients went away before their answer was complete.
    int disconnects() const;
    bool waitForDisconnect(std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    class Connection;

    void accept();
    void answer(Connection *connection, const RecordedRequest &request);

    QTcpServer *m_server;
    QMap<QByteArray, Route> m_routes;
    QList<RecordedRequest> m_requests;
    QList<std::pair<QPointer<Connection>, qsizetype>> m_held;
    int m_disconnects = 0;
    bool m_installed = false;
    std::optional<QByteArray> m_previousInfo;
};

} // namespace quillbox::test
