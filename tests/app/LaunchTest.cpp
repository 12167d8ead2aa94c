#include "support/SpinUntil.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

// The program itself, started as the desktop starts it, with this test's private home and XDG folders.

using namespace std::chrono_literals;

namespace {

const QString token = QStringLiteral("secret-token-7f3a91");
const QString signInLink = QStringLiteral("quillbox://signin?token=") + token;

class Launch
{
public:
    explicit Launch(const QStringList &arguments = {})
    {
        m_process.setProgram(QStringLiteral(QUILLBOX_PROGRAM));
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
    }
    ~Launch()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10'000);
        }
    }
    Launch(const Launch &) = delete;
    Launch &operator=(const Launch &) = delete;

    bool waitForOutput(const QString &text, std::chrono::milliseconds timeout = 30s)
    {
        return quillbox::test::spinUntil(
            [&] {
                m_output += QString::fromUtf8(m_process.readAllStandardOutput());
                return m_output.contains(text);
            },
            timeout);
    }
    QString output()
    {
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_output;
    }
    // The exit status of a launch that ends by itself.
    std::optional<int> exitCode(std::chrono::milliseconds timeout = 30s)
    {
        const bool ended
            = quillbox::test::spinUntil([&] { return m_process.state() == QProcess::NotRunning; }, timeout);
        if (!ended || m_process.exitStatus() != QProcess::NormalExit)
            return std::nullopt;
        return m_process.exitCode();
    }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(10'000);
    }

private:
    QProcess m_process;
    QString m_output;
};

const QString started = QStringLiteral("BX: [AppDelegate] - INFO: Quillbox started");
const QString linkTaken = QStringLiteral("BX: [SessionService] - INFO: Taking a sign-in link");

} // namespace

TEST(Launch, ASecondLaunchHandsItsLinkToTheRunningProgramAndEnds)
{
    Launch running;
    ASSERT_TRUE(running.waitForOutput(started)) << running.output().toStdString();

    Launch second({signInLink});
    EXPECT_EQ(second.exitCode(), std::optional(0));
    EXPECT_FALSE(second.output().contains(started));

    EXPECT_TRUE(running.waitForOutput(linkTaken)) << running.output().toStdString();
    EXPECT_TRUE(running.isRunning());
    EXPECT_FALSE(running.output().contains(token));
}

TEST(Launch, AProgramKilledEarlierDoesNotStopTheNextStart)
{
    {
        Launch killed;
        ASSERT_TRUE(killed.waitForOutput(started)) << killed.output().toStdString();
        killed.kill();
    }
    ASSERT_TRUE(QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/quillbox/instance")));

    Launch next;
    ASSERT_TRUE(next.waitForOutput(started)) << next.output().toStdString();
    Launch later({signInLink});
    EXPECT_EQ(later.exitCode(), std::optional(0));
    EXPECT_TRUE(next.waitForOutput(linkTaken)) << next.output().toStdString();
}

TEST(Launch, TheLinkThatStartedTheProgramDoesNotStayInItsCommandLine)
{
    Launch running({signInLink});
    ASSERT_TRUE(running.waitForOutput(started)) << running.output().toStdString();
    EXPECT_TRUE(running.waitForOutput(linkTaken)) << running.output().toStdString();

    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(running.processId()));
    ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
    const QByteArray arguments = commandLine.readAll();
    EXPECT_TRUE(arguments.startsWith(QUILLBOX_PROGRAM)) << arguments.toStdString();
    EXPECT_FALSE(arguments.contains(token.toUtf8())) << arguments.toStdString();
    EXPECT_FALSE(arguments.contains("quillbox://")) << arguments.toStdString();
}

TEST(Launch, TheSettingsFilesAreTheirUsersAlone)
{
    Launch running;
    ASSERT_TRUE(running.waitForOutput(started)) << running.output().toStdString();

    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillbox");
    for (const QString &name :
         {QStringLiteral("/quillbox.ini"), QStringLiteral("/group.com.halvorenco.Brindlex.ini")}) {
        SCOPED_TRACE(name.toStdString());
        // The program writes its settings once it has started.
        ASSERT_TRUE(quillbox::test::spinUntil([&] { return QFileInfo::exists(folder + name); }));
        struct stat status {
        };
        ASSERT_EQ(::stat(QFile::encodeName(folder + name).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
    struct stat status {
    };
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}
