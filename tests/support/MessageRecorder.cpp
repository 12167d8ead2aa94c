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
    current = this;
    m_previous = qInstallMessageHandler(&MessageRecorder::record);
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

void MessageRecorder::record(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    MessageRecorder *recorder = current.load();
    if (!recorder)
        return;
    const QMutexLocker locker(&recorder->m_mutex);
    const QString category = QString::fromLatin1(context.category ? context.category : "default");
    recorder->m_messages.append(category == QLatin1String("default") ? message
                                                                     : category + QStringLiteral(": ") + message);
}

} // namespace quillbox::test
