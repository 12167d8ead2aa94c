/*
 * Diverts Qt's process-wide message handler into lists that a test can read. Since a handler is a
 * plain function, it finds the live recorder through an atomic pointer, and a mutex guards the
 * lists against messages from other threads.
 */
#include "support/MessageRecorder.h"

#include <QMutexLocker>

#include <atomic>

namespace quillbox::test {

namespace {
std::atomic<MessageRecorder *> current = nullptr;
}

MessageRecorder::MessageRecorder()
{
    Q_ASSERT(!current.load());
    // Set before the handler is installed, so the first message already finds its recorder.
    current = this;
    m_previous = qInstallMessageHandler(&MessageRecorder::record);
}

MessageRecorder::MessageRecorder(const char *category)
    : MessageRecorder()
{
    m_category = QByteArray(category);
}

MessageRecorder::~MessageRecorder()
{
    qInstallMessageHandler(m_previous);
    current = nullptr;
}

QStringList MessageRecorder::messages() const
{
    const QMutexLocker locker(&m_mutex);
    return m_messages;
}

QList<MessageRecorder::Message> MessageRecorder::records() const
{
    const QMutexLocker locker(&m_mutex);
    return m_records;
}

QStringList MessageRecorder::texts() const
{
    QStringList texts;
    // Works on the copy from records(), which does its own locking; holding the non-recursive
    // mutex here would deadlock.
    for (const Message &message : records())
        texts.append(message.text);
    return texts;
}

void MessageRecorder::clear()
{
    const QMutexLocker locker(&m_mutex);
    m_messages.clear();
    m_records.clear();
}

void MessageRecorder::record(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    MessageRecorder *recorder = current.load();
    if (!recorder)
        return;
    const QByteArray category(context.category ? context.category : "default");
    if (recorder->m_category && *recorder->m_category != category) {
        if (recorder->m_previous)
            recorder->m_previous(type, context, message);
        return;
    }
    const QMutexLocker locker(&recorder->m_mutex);
    recorder->m_records.append({type, message});
    // With category "qt.qpa" and text "lost" this stores "qt.qpa: lost"; a default message stays
    // "lost".
    recorder->m_messages.append(category == "default" ? message
                                                      : QString::fromLatin1(category) + QStringLiteral(": ") + message);
}

} // namespace quillbox::test
