#pragma once

#include <QList>
#include <QMutex>
#include <QStringList>
#include <QtMessageHandler>

#include <optional>

namespace quillbox::test {

// Records Qt messages (qDebug to qFatal, from any thread) while it lives, instead of printing them;
// the handler that was installed before comes back when it goes. Made with a category, it records
// only that category's messages and hands the others on. One at a time.
class MessageRecorder
{
public:
    struct Message {
        QtMsgType type;
        QString text;
    };

    MessageRecorder();
    explicit MessageRecorder(const char *category);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    // Each text, after its category unless that is the default one.
    QStringList messages() const;
    // The recorded messages with their types, and their texts alone, in order.
    QList<Message> records() const;
    QStringList texts() const;
    void clear();

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message);

    std::optional<QByteArray> m_category;
    mutable QMutex m_mutex;
    QStringList m_messages;
    QList<Message> m_records;
    QtMessageHandler m_previous;
};

} // namespace quillbox::test
