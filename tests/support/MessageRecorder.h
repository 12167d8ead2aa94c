#pragma once

#include <QMutex>
#include <QStringList>
#include <QtMessageHandler>

namespace quillbox::test {

// Records every Qt message (qDebug to qFatal, from any thread) while it lives, instead of printing
// it; the handler that was installed before comes back when it goes. One at a time.
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    QStringList messages() const;

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message);

    mutable QMutex m_mutex;
    QStringList m_messages;
    QtMessageHandler m_previous;
};

} // namespace quillbox::test
