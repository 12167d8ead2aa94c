/*
 * Keeps one HTTP reply, built once in the constructor, for all connections. Each connection
 * gathers its bytes in a buffer of its own until the head and the announced body are in, then gets
 * the reply. The work runs in socket signals, so the thread that owns the server must run an event
 * loop for a request to be answered.
 */
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace quillbox::bench {

// Answers every request on 127.0.0.1, whatever its path, with the same prepared event stream,
// then closes the connection.
class EventServer
{
public:
    explicit EventServer(const QByteArray &events)
        : m_response("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nContent-Length: "
                     + QByteArray::number(events.size()) + "\r\nConnection: close\r\n\r\n" + events)
    {
        // With no port given, the system picks a free one, which baseAddress() then reports.
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("cannot listen");
        QObject::connect(&m_server, &QTcpServer::newConnection, [this]() {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto *request = new QByteArray;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request]() {
                    *request += socket->readAll();
                    if (!request->contains("\r\n\r\n") || request->isEmpty())
                        return;
                    const qsizetype headEnd = request->indexOf("\r\n\r\n") + 4;
                    const qsizetype lengthAt = request->indexOf("Content-Length: ");
                    // 16 is the length of "Content-Length: ". With the header at 20 and its '\r'
                    // at 38, 38 - 20 - 16 = 2 characters are read, such as "42".
                    const qsizetype length = lengthAt < 0
                        ? 0
                        : request->mid(lengthAt + 16, request->indexOf('\r', lengthAt) - lengthAt - 16).toLongLong();
                    if (request->size() < headEnd + length)
                        return;
                    request->clear();
                    socket->write(m_response);
                    socket->disconnectFromHost();
                });
                // The buffer belongs to this connection and is freed with it. The socket is still
                // emitting this signal, so its own deletion waits for the event loop.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, request]() {
                    delete request;
                    socket->deleteLater();
                });
            }
        });
    }

    // "http://127.0.0.1:<port>"
    QString baseAddress() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
    QByteArray m_response;
};

} // namespace quillbox::bench
