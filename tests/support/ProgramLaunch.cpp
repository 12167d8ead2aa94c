/*
 * Starts a child process on construction and collects its standard output whenever output() is
 * called. The waits poll through spinUntil, and the destructor kills a process that has not ended.
 */
#include "support/ProgramLaunch.h"

#include "support/SpinUntil.h"

namespace quillbox::test {

ProgramLaunch::ProgramLaunch(const QString &program, const QStringList &arguments,
                             const QProcessEnvironment &environment)
{
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    // An empty environment leaves the child to inherit this process's own.
    if (!environment.isEmpty())
        m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
}

ProgramLaunch::~ProgramLaunch()
{
    if (m_process.state() != QProcess::NotRunning)
        kill();
}

bool ProgramLaunch::waitForOutput(const QString &text, std::chrono::milliseconds timeout)
{
    // Searches everything read so far, so text split over two reads is still found.
    return spinUntil([&] { return output().contains(text); }, timeout);
}

QString ProgramLaunch::output()
{
    m_output += QString::fromUtf8(m_process.readAllStandardOutput());
    return m_output;
}

std::optional<int> ProgramLaunch::exitCode(std::chrono::milliseconds timeout)
{
    const bool ended = spinUntil([&] { return m_process.state() == QProcess::NotRunning; }, timeout);
    // A timeout and a crash both give no value, so a returned code means the program ended by
    // itself.
    if (!ended || m_process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return m_process.exitCode();
}

bool ProgramLaunch::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

qint64 ProgramLaunch::processId() const
{
    return m_process.processId();
}

void ProgramLaunch::kill()
{
    m_process.kill();
    // Waits up to ten seconds so the process is gone when this returns.
    m_process.waitForFinished(10'000);
}

} // namespace quillbox::test
