/*
 * Runs the GTK fixture as a child process and gathers its standard output as it arrives, then
 * answers questions about the window from that text alone. The answers are therefore only as fresh
 * as the last output the event loop delivered.
 */
#include "support/NativeWaylandWindow.h"

#include <QProcessEnvironment>

namespace quillbox::test {

NativeWaylandWindow::NativeWaylandWindow(const QString &title)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
    m_process.setProcessEnvironment(environment);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                     [this] { m_output += QString::fromUtf8(m_process.readAllStandardOutput()); });
    m_process.start(QStringLiteral(QUILLBOX_GTK_WINDOW_FIXTURE), {title});
}

NativeWaylandWindow::~NativeWaylandWindow()
{
    // The fixture ends when its input closes.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000))
        m_process.kill();
    m_process.waitForFinished();
}

bool NativeWaylandWindow::printed(const QString &line) const
{
    return m_output.split(QLatin1Char('\n')).contains(line);
}

bool NativeWaylandWindow::hasFocus() const
{
    // Before either line is printed both searches give -1, so the window counts as unfocused.
    return m_output.lastIndexOf(QStringLiteral("focus in")) > m_output.lastIndexOf(QStringLiteral("focus out"));
}

} // namespace quillbox::test
