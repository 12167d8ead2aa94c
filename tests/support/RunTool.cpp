#include "support/RunTool.h"

#include "support/SpinUntil.h"

#include <QProcess>

namespace quillbox::test {

bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return spinUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(30))
        && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool xdotool(const QStringList &arguments)
{
    return runTool(QStringLiteral("xdotool"), arguments);
}

} // namespace quillbox::test
