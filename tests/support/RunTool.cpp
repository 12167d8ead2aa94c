/*
 * Runs an external program and polls it through spinUntil, with the functions in layers: xdotool
 * calls runTool, which keeps only whether toolOutput gave a value.
 */
#include "support/RunTool.h"

#include "support/SpinUntil.h"

#include <QProcess>

namespace quillbox::test {

bool runTool(const QString &program, const QStringList &arguments)
{
    return toolOutput(program, arguments).has_value();
}

std::optional<QString> toolOutput(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    QByteArray output;
    // A tool still running after 30 seconds gives none, and the QProcess destructor then kills it.
    const bool ended = spinUntil(
        [&] {
            output += process.readAllStandardOutput();
            return process.state() == QProcess::NotRunning;
        },
        std::chrono::seconds(30));
    output += process.readAllStandardOutput();
    // A tool that never started is "not running" with exit code 0 too.
    if (!ended || process.error() == QProcess::FailedToStart || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    // A tool that succeeds silently gives an empty string, which runTool still counts as success.
    return QString::fromUtf8(output).trimmed();
}

bool xdotool(const QStringList &arguments)
{
    return runTool(QStringLiteral("xdotool"), arguments);
}

} // namespace quillbox::test
