/*
 * Swaps in a process-wide Qt message handler that keeps the messages of one category and passes
 * each message on to the handler it replaced. Qt calls a plain function, so the capture is found
 * through a static pointer, which holds one at a time.
 */
#include "support/LogCapture.h"

#include <QStringList>

namespace quillbox::test {

namespace {
LogCapture *s_active = nullptr;
}

LogCapture::LogCapture(const char *category)
    : m_category(category)
{
    // Set before the handler goes in, so handle() finds it.
    s_active = this;
    m_previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    s_active = nullptr;
}

QList<LogCapture::Message> LogCapture::messages() const
{
    return m_messages;
}

QStringList LogCapture::texts() const
{
    QStringList texts;
    for (const Message &message : m_messages)
        texts.append(message.text);
    return texts;
}

void LogCapture::clear()
{
    m_messages.clear();
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (s_active && context.category && s_active->m_category == context.category)
        s_active->m_messages.append({type, text});
    if (s_active && s_active->m_previous)
        s_active->m_previous(type, context, text);
}

} // namespace quillbox::test
