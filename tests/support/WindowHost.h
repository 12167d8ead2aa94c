#pragma once

#include <QProcess>
#include <QString>

namespace quillbox::test {

// A window walked over AT-SPI lives in a copy of the test binary of its own: a screen reader's calls
// into the very process that waits for their answers could never be answered. The walking test
// starts the copy running one host test; that test shows the window only in the copy and serves it
// until the walk is over.
class WindowHost
{
public:
    // hostTest: the gtest filter naming the test that shows the window.
    explicit WindowHost(const QString &hostTest);
    ~WindowHost();
    WindowHost(const WindowHost &) = delete;
    WindowHost &operator=(const WindowHost &) = delete;

    // Starts the copy; false when it never said its window was up.
    bool start();
    qint64 pid() const { return m_process.processId(); }

    // In the copy: whether this process is a host (elsewhere the host test has nothing to do).
    static bool isHost();
    // In the copy: tells the walking test the window is up, then runs the event loop until the
    // walking test is done with it.
    static void serve();

private:
    QProcess m_process;
    QString m_hostTest;
};

} // namespace quillbox::test
