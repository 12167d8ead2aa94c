/*
 * Starts the running test binary again as a child process and keeps the two in step over the
 * child's standard streams. In the parent, start() marks the child through an environment variable
 * and waits for a ready line on its output. In the child, isHost() sees that variable, and serve()
 * prints the line and runs the event loop until its input ends. The destructor closes that input,
 * so the child can leave by itself before it is killed.
 */
#include "support/WindowHost.h"

#include "support/SpinUntil.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>

using namespace std::chrono_literals;

namespace quillbox::test {

namespace {

constexpr char hostVariable[] = "QUILLBOX_WINDOW_HOST";
constexpr char readyLine[] = "window-host-ready";

} // namespace

WindowHost::WindowHost(const QString &hostTest)
    : m_hostTest(hostTest)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

WindowHost::~WindowHost()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(20000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool WindowHost::start()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(hostVariable), QStringLiteral("1"));
    m_process.setProcessEnvironment(environment);
    m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + m_hostTest});
    if (!m_process.waitForStarted(20000))
        return false;
    QByteArray said;
    return spinUntil(
        [&] {
            // Output may arrive in pieces, so it is gathered and searched whole: a ready line
            // split over two reads is still found.
            said += m_process.readAllStandardOutput();
            return said.contains(readyLine);
        },
        120s);
}

bool WindowHost::isHost()
{
    return qEnvironmentVariableIsSet(hostVariable);
}

void WindowHost::serve()
{
    std::printf("%s\n", readyLine);
    // Into a pipe stdout is block-buffered; without the flush start() would wait in vain.
    std::fflush(stdout);
    // The walking test closes the copy's input when it is done.
    bool done = false;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        // 0 is the end of input, a negative result an error; bytes that do arrive are dropped.
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            done = true;
    });
    spinUntil([&] { return done; }, 600s);
}

} // namespace quillbox::test
