#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace quillbox::test {

// A program started as the desktop starts it, with the test's environment (its private home and XDG
// folders) unless given another, and what it printed. Killed at the end of the case if it still runs.
class ProgramLaunch
{
public:
    ProgramLaunch(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment = {});
    ~ProgramLaunch();
    ProgramLaunch(const ProgramLaunch &) = delete;
    ProgramLaunch &operator=(const ProgramLaunch &) = delete;

    bool waitForOutput(const QString &text, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    QString output();
    // The exit status of a launch that ends by itself.
    std::optional<int> exitCode(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    bool isRunning() const;
    qint64 processId() const;
    void kill();

private:
    QProcess m_process;
    QString m_output;
};

} // namespace quillbox::test
