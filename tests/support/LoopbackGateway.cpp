/*
 * Serves scripted HTTP answers on a loopback port and records the requests it gets. A test queues
 * answers on the Route of a path; accept() gives each socket a Connection, which gathers one
 * request, passes it to answer() and plays the answer chosen there. A script can pause for a time,
 * until release() or for good, so the test decides when bytes arrive. It all runs from socket and
 * timer signals, so the thread's event loop must keep turning.
 */
#include "support/LoopbackGateway.h"

#include "Quillbox/platform/bundle/InfoDictionary.h"
#include "support/SpinUntil.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace quillbox::test {

// One client connection: reads one request, then plays its answer's script.
class LoopbackGateway::Connection : public QObject
{
    // release() resumes a held script through the private runSteps().
    friend class LoopbackGateway;

public:
    // A child of its socket, so deleting the socket after it disconnects deletes this object too.
    Connection(QTcpSocket *socket, LoopbackGateway *gateway)
        : QObject(socket)
        , m_socket(socket)
        , m_gateway(gateway)
    {
        connect(socket, &QTcpSocket::readyRead, this, [this]() { read(); });
        connect(socket, &QTcpSocket::disconnected, this, [this]() {
            // Counts only clients that left before their answer was complete, not closes made by
            // the script.
            if (!m_closedByUs && !m_answerDone)
                ++m_gateway->m_disconnects;
            m_socket->deleteLater();
        });
    }

    void play(const Route::Answer &answer)
    {
        m_answer = answer;
        switch (answer.kind) {
        case Route::Answer::Kind::Whole: {
            QByteArray head = statusLine(answer.status);
            if (!answer.contentType.isEmpty())
                head += "Content-Type: " + answer.contentType + "\r\n";
            head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
            m_socket->write(head + answer.body);
            end();
            return;
        }
        case Route::Answer::Kind::Stream:
            m_socket->write(statusLine(answer.status)
                            + "Content-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
                              "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
            // Sends the head at once, so that the client sees the stream open even if the script
            // starts with a pause.
            m_socket->flush();
            break;
        case Route::Answer::Kind::Raw:
            // The script's own chunks must supply the status line and headers.
            break;
        }
        runSteps(0);
    }

private:
    static QByteArray statusLine(int status) { return "HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\n"; }

    // Runs whenever bytes arrive and starts over on the whole buffer until the head and the body
    // are complete.
    void read()
    {
        // One request per connection: whatever follows it is left unread.
        if (m_requestDone)
            return;
        m_buffer += m_socket->readAll();
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        RecordedRequest request;
        // Splitting at the line feed leaves a carriage return that trimmed() removes. value()
        // gives an empty part where the request line is too short.
        const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        qsizetype contentLength = 0;
        for (qsizetype index = 1; index < lines.size(); ++index) {
            const QByteArray line = lines.at(index).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                contentLength = value.toLongLong();
        }
        // With the blank line found at 100, the body starts at 104, and a length of 20 needs 124
        // bytes in the buffer. Without a Content-Length the request is complete here, with an
        // empty body.
        if (m_buffer.size() - (headEnd + 4) < contentLength)
            return;
        request.body = m_buffer.mid(headEnd + 4, contentLength);
        m_requestDone = true;
        m_gateway->answer(this, request);
    }

    // Plays steps from index until one pauses or the script ends. The index moves on before a step
    // is carried out, so a pause at step 1 stores 2 and resumes behind itself.
    void runSteps(qsizetype index)
    {
        while (index < m_answer.steps.size()) {
            const Step &step = m_answer.steps.at(index++);
            if (const auto *chunk = std::get_if<Chunk>(&step)) {
                // Chunked framing gives the size in hexadecimal: 26 bytes are announced as 1a.
                if (m_answer.kind == Route::Answer::Kind::Stream)
                    m_socket->write(QByteArray::number(chunk->bytes.size(), 16) + "\r\n" + chunk->bytes + "\r\n");
                else
                    m_socket->write(chunk->bytes);
                m_socket->flush();
            } else if (const auto *delay = std::get_if<Delay>(&step)) {
                // With this object as context, the timer is dropped if the connection goes first.
                QTimer::singleShot(delay->duration, this, [this, index]() { runSteps(index); });
                return;
            } else if (std::holds_alternative<Hold>(step)) {
                // The QPointer turns null if the client leaves before release().
                m_gateway->m_held.append({QPointer<Connection>(this), index});
                return;
            } else if (std::holds_alternative<Drop>(step)) {
                // Set before abort(), which emits disconnected() while it runs.
                m_closedByUs = true;
                m_socket->abort();
                return;
            } else {
                // The connection stays open with its answer unfinished, so the client giving up
                // counts as a disconnect.
                return; // Stall
            }
        }
        // A chunk of size zero ends a chunked body.
        if (m_answer.kind == Route::Answer::Kind::Stream)
            m_socket->write("0\r\n\r\n");
        end();
    }

    void end()
    {
        // Marked before closing, so that this close is not counted. disconnectFromHost() still
        // sends what is waiting to be written.
        m_answerDone = true;
        m_socket->disconnectFromHost();
    }

    QTcpSocket *m_socket;
    LoopbackGateway *m_gateway;
    QByteArray m_buffer;
    Route::Answer m_answer;
    bool m_requestDone = false;
    bool m_answerDone = false;
    bool m_closedByUs = false;
};

// Names match in any case and the first match wins. No value means the header was absent, which
// differs from an empty one.
std::optional<QByteArray> LoopbackGateway::RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

// Adds to the route's queue and returns the route, so that calls can be chained into a sequence of
// answers.
LoopbackGateway::Route &LoopbackGateway::Route::respond(int status, QByteArray body, QByteArray contentType)
{
    Answer answer;
    answer.status = status;
    answer.body = std::move(body);
    answer.contentType = std::move(contentType);
    m_answers.append(answer);
    return *this;
}

LoopbackGateway::Route &LoopbackGateway::Route::stream(QList<Step> steps, int status)
{
    Answer answer;
    answer.kind = Answer::Kind::Stream;
    answer.status = status;
    answer.steps = std::move(steps);
    m_answers.append(answer);
    return *this;
}

LoopbackGateway::Route &LoopbackGateway::Route::raw(QList<Step> steps)
{
    Answer answer;
    answer.kind = Answer::Kind::Raw;
    answer.steps = std::move(steps);
    m_answers.append(answer);
    return *this;
}

LoopbackGateway::Route &LoopbackGateway::Route::cutShort(QList<Step> steps, QByteArray contentType)
{
    // Chunks of 10 and 20 bytes announce 1054, so the client sees the connection close 1024 bytes
    // early. They are summed before the head is added, since the head is a chunk as well.
    qsizetype sent = 0;
    for (const Step &step : steps) {
        if (const auto *chunk = std::get_if<Chunk>(&step))
            sent += chunk->bytes.size();
    }
    steps.prepend(Chunk("HTTP/1.1 200 Scripted\r\nContent-Type: " + contentType
                        + "\r\nContent-Length: " + QByteArray::number(sent + 1024) + "\r\nConnection: close\r\n\r\n"));
    return raw(std::move(steps));
}

LoopbackGateway::Route &LoopbackGateway::Route::hang()
{
    return raw({Stall{}});
}

// Head and body wait behind the hold together, so the client gets nothing, not even a status,
// until release().
LoopbackGateway::Route &LoopbackGateway::Route::respondOnRelease(int status, QByteArray body, QByteArray contentType)
{
    const QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\nContent-Type: " + contentType
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    return raw({Hold{}, Chunk(head + body)});
}

LoopbackGateway::LoopbackGateway(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    if (!m_server->listen(QHostAddress::LocalHost))
        qFatal("The loopback gateway cannot listen: %s", qPrintable(m_server->errorString()));
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackGateway::accept);
}

LoopbackGateway::~LoopbackGateway()
{
    // Its connections go first: a closing one still counts into this object.
    delete m_server;
    if (m_installed) {
        // A variable that was unset before is unset again, not left empty; the reload then reads
        // the restored setting.
        if (m_previousInfo)
            qputenv("QUILLBOX_INFO", *m_previousInfo);
        else
            qunsetenv("QUILLBOX_INFO");
        InfoDictionary::reload();
    }
}

QUrl LoopbackGateway::baseAddress() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()));
}

LoopbackGateway::Chunk LoopbackGateway::deltaEvent(const QString &text)
{
    return Chunk("event: chunk\ndata: "
                 + QJsonDocument(QJsonObject{{QStringLiteral("delta"), text}}).toJson(QJsonDocument::Compact) + "\n\n");
}

QJsonObject LoopbackGateway::deploymentSettings() const
{
    return {
        {QStringLiteral("gatewayHost"), QStringLiteral("127.0.0.1:%1").arg(m_server->serverPort())},
        {QStringLiteral("gatewayBaseAddress"), baseAddress().toString()},
        {QStringLiteral("dictionaryHost"), QStringLiteral("127.0.0.1:%1").arg(m_server->serverPort())},
        {QStringLiteral("dictionaryBaseAddress"), baseAddress().toString()},
    };
}

void LoopbackGateway::installAsGateway()
{
    // The port in the name keeps gateways that live at the same time from writing to one file.
    const QString path = TestEnvironment::root() + QStringLiteral("/Info-gateway-%1.json").arg(m_server->serverPort());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(QJsonObject{{QStringLiteral("deployment"), deploymentSettings()}}).toJson()) < 0)
        qFatal("Cannot write %s", qPrintable(path));
    file.close();
    // The earlier value is saved only the first time; a repeated call would otherwise save this
    // gateway's own path.
    if (!m_installed) {
        m_installed = true;
        if (qEnvironmentVariableIsSet("QUILLBOX_INFO"))
            m_previousInfo = qgetenv("QUILLBOX_INFO");
    }
    qputenv("QUILLBOX_INFO", QFile::encodeName(path));
    InfoDictionary::reload();
}

// Creates the route if there is none. Until an answer is added to it, its path still gets a 404.
LoopbackGateway::Route &LoopbackGateway::on(const QByteArray &path)
{
    return m_routes[path];
}

QList<LoopbackGateway::RecordedRequest> LoopbackGateway::requests() const
{
    return m_requests;
}

bool LoopbackGateway::waitForRequests(int count, std::chrono::milliseconds timeout)
{
    return spinUntil([this, count]() { return m_requests.size() >= count; }, timeout);
}

void LoopbackGateway::release()
{
    // The list is emptied first, because a resumed script may reach another hold and add itself
    // again; that one waits for the next release().
    const auto held = std::exchange(m_held, {});
    for (const auto &[connection, next] : held) {
        if (connection)
            connection->runSteps(next);
    }
}

int LoopbackGateway::disconnects() const
{
    return m_disconnects;
}

bool LoopbackGateway::waitForDisconnect(std::chrono::milliseconds timeout)
{
    return spinUntil([this]() { return m_disconnects > 0; }, timeout);
}

void LoopbackGateway::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection())
        new Connection(socket, this);
}

void LoopbackGateway::answer(Connection *connection, const RecordedRequest &request)
{
    // Recorded before the lookup, so requests that end in a 404 are listed too.
    m_requests.append(request);
    // The request target is compared whole, including any query string.
    const auto found = m_routes.find(request.path);
    if (found == m_routes.end() || found->m_answers.isEmpty()) {
        Route::Answer notFound;
        notFound.status = 404;
        connection->play(notFound);
        return;
    }
    Route &route = *found;
    // Answers go out in order and the last one repeats: with two queued, requests one to four get
    // index 0, 1, 1, 1.
    const int index = std::min<int>(route.m_served++, int(route.m_answers.size()) - 1);
    connection->play(route.m_answers.at(index));
}

} // namespace quillbox::test
