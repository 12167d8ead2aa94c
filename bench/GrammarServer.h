/*
 * Plays a small HTTP server whose replies are looked up by request path. Each connection's bytes
 * collect on its socket, and answer() runs again on every arrival until the head and the announced
 * body are complete. It then counts the path, sends the body and closes the connection. Everything
 * runs in signals on the server's thread, which needs a running event loop.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

namespace quillbox::bench {

// The gateway's grammar endpoints on 127.0.0.1: every request is answered at once with the body
// given for its path (an empty list of errors for any other path) and counted by path.
class GrammarServer
{
public:
    explicit GrammarServer(QHash<QByteArray, QByteArray> bodies)
        : m_bodies(std::move(bodies))
    {
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("cannot listen");
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // "http://127.0.0.1:<port>"
    QString baseAddress() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // The requests answered so far to the path ("/v3/grammar").
    int answered(const QByteArray &path) const { return m_answered.value(path); }

private:
    void answer(QTcpSocket *socket)
    {
        // The bytes of earlier arrivals are kept in a dynamic property, so they go away with the
        // socket and need no cleanup of their own.
        const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        const qsizetype headerEnd = request.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // Header names may come in any case. Lowering keeps the length, so the position found also
        // holds in the original request.
        const qsizetype lengthAt = request.toLower().indexOf("content-length:");
        const qsizetype length = lengthAt < 0
            ? 0
            : request.mid(lengthAt + 15, request.indexOf("\r\n", lengthAt) - lengthAt - 15).trimmed().toLongLong();
        if (request.size() < headerEnd + 4 + length)
            return;
        // "POST /v3/grammar HTTP/1.1" is cut after its first space and then at the next, leaving
        // "/v3/grammar". A query string would stay part of the path.
        const QByteArray path = request.mid(request.indexOf(' ') + 1).split(' ').value(0);
        const QByteArray body = m_bodies.value(path, R"({"text":"","errors":[]})");
        // A path seen for the first time starts from 0; paths without a body of their own are
        // counted too.
        ++m_answered[path];
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, QByteArray> m_bodies;
    QHash<QByteArray, int> m_answered;
};

} // namespace quillbox::bench
