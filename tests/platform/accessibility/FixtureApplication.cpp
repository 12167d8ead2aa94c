#include "FixtureApplication.h"

#include "support/SpinUntil.h"

using namespace std::chrono_literals;

namespace quillbox::test {

FixtureApplication::FixtureApplication(const QString &program, const QStringList &arguments)
    : m_program(program)
    , m_arguments(arguments)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

FixtureApplication::~FixtureApplication()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

bool FixtureApplication::start()
{
    m_process.start(m_program, m_arguments);
    if (!m_process.waitForStarted(20000))
        return false;
    return spinUntil(
        [&] {
            drain();
            return m_ready;
        },
        30s);
}

bool FixtureApplication::send(const QString &command)
{
    const int expected = m_oks + 1;
    m_process.write((command + u'\n').toUtf8());
    return spinUntil(
        [&] {
            drain();
            return m_oks >= expected;
        },
        20s);
}

int FixtureApplication::passwordReads()
{
    drain();
    return m_passwordReads;
}

int FixtureApplication::selectionsMade()
{
    drain();
    return m_selections;
}

QString FixtureApplication::clipboard()
{
    drain();
    return m_clipboard;
}

QRect FixtureApplication::cursor()
{
    drain();
    return m_cursor;
}

void FixtureApplication::drain()
{
    while (m_process.canReadLine()) {
        const QByteArray line = m_process.readLine().trimmed();
        if (line == "ready")
            m_ready = true;
        else if (line == "ok")
            ++m_oks;
        else if (line == "password-read")
            ++m_passwordReads;
        else if (line == "selected")
            ++m_selections;
        else if (line.startsWith("clipboard "))
            m_clipboard = QString::fromUtf8(line.mid(10));
        else if (const QList<QByteArray> parts = line.split(' '); parts.size() == 5 && parts.first() == "cursor")
            m_cursor = QRect(parts.at(1).toInt(), parts.at(2).toInt(), parts.at(3).toInt(), parts.at(4).toInt());
    }
}

} // namespace quillbox::test
