/*
 * Runs the built program as a separate process and judges it from outside, by its log, exit code,
 * command line, mapped libraries and file modes. Most cases start one launch, wait until its log
 * says it is up, and then start another, which must pass its link or its request to the first
 * through a local socket and end with 0. A recognisable token in the link shows whether it leaks
 * into the log or the command line. The last case plays the other side itself, as a silent display
 * and a silent running program, to hold a launch at a chosen moment.
 */
#include "support/FileMode.h"
#include "support/MappedLibraries.h"
#include "support/ProgramLaunch.h"
#include "support/ProgramOnDesktop.h"
#include "support/SpinUntil.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocalServer>
#include <QProcess>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// The program itself, started as the desktop starts it, with this test's private home and XDG folders.

using namespace std::chrono_literals;

namespace {

// The tests search for this text in logs and command lines, so it must be something the program
// would not print by itself. It stands before the link because constants in one file are
// initialised from top to bottom.
const QString token = QStringLiteral("secret-token-7f3a91");
const QString signInLink = QStringLiteral("quillbox://signin?token=") + token;

// The program, with the arguments given.
class Launch : public quillbox::test::ProgramLaunch
{
public:
    explicit Launch(const QStringList &arguments = {}, const QProcessEnvironment &environment = {})
        : ProgramLaunch(QStringLiteral(QUILLBOX_PROGRAM), arguments, environment)
    {
    }
};

// What a process's command line shows to every local user.
QByteArray commandLineOf(qint64 processId)
{
    // The kernel separates the arguments with NUL bytes. A file that cannot be opened gives an
    // empty array, which fails the callers' check that the line starts with the program's path, so
    // it cannot pass as a line without a link.
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(processId));
    return commandLine.open(QIODevice::ReadOnly) ? commandLine.readAll() : QByteArray();
}

// Both texts are matched literally against the program's log, prefix included, so rewording either
// message in the program makes the waits here fail.
const QString started = QStringLiteral("BX: [AppDelegate] - INFO: Quillbox started");
const QString linkTaken = QStringLiteral("BX: [SessionService] - INFO: Taking a sign-in link");

} // namespace

TEST(Launch, ASecondLaunchHandsItsLinkToTheRunningProgramAndEnds)
{
    Launch running;
    ASSERT_TRUE(running.waitForOutput(started)) << running.output().toStdString();

    Launch second({signInLink});
    EXPECT_EQ(second.exitCode(), std::optional(0));
    // The second launch must end before it comes up as a program of its own; the exit code alone
    // would not show that.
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
    // The killed program had no chance to remove its socket. Checking that the file is still there
    // makes sure the next start really meets a leftover.
    ASSERT_TRUE(QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/quillbox/instance")));

    Launch next;
    ASSERT_TRUE(next.waitForOutput(started)) << next.output().toStdString();
    // Starting is not enough: a further launch shows that the new program also listens at that
    // path and takes links.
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
    // The program's path must still be there, so an empty or wholly blanked line does not count as
    // a removed link.
    EXPECT_TRUE(arguments.startsWith(QUILLBOX_PROGRAM)) << arguments.toStdString();
    EXPECT_FALSE(arguments.contains(token.toUtf8())) << arguments.toStdString();
    EXPECT_FALSE(arguments.contains("quillbox://")) << arguments.toStdString();
}

TEST(Launch, ThePopupOpensWithoutTheLibrariesOfLaterWork)
{
    Launch running;
    ASSERT_TRUE(running.waitForOutput(started)) << running.output().toStdString();
    // A launch without links opens the popup.
    Launch second;
    EXPECT_EQ(second.exitCode(), std::optional(0));
    // The libraries are read only once the popup is on screen, so the list covers what opening it
    // loads.
    ASSERT_TRUE(quillbox::test::spinUntil([&] { return quillbox::test::popupIsMapped(running.processId()); }));

    // The keychain is first asked for at a sign-in, or at a start with a kept session; the network
    // at the first request; a store (and with it Qt's SQLite driver) when its data is first read.
    const QStringList mapped = quillbox::test::mappedLibraries(running.processId());
    // The names are compared by their beginning, so a version suffix does not matter:
    // libsecret-1.so also matches libsecret-1.so.0.
    for (const QString &deferred :
         {QStringLiteral("libsecret-1.so"), QStringLiteral("libquillbox-secret-service.so"),
          QStringLiteral("libQt6Network.so"), QStringLiteral("libquillbox-network.so"),
          QStringLiteral("libgssapi_krb5.so"), QStringLiteral("libproxy.so"), QStringLiteral("libqsqlite.so")}) {
        EXPECT_FALSE(std::any_of(mapped.begin(), mapped.end(), [&](const QString &name) {
            return name.startsWith(deferred);
        })) << deferred.toStdString();
    }
}

TEST(Launch, TheSettingsFilesAreTheirUsersAlone)
{
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillbox");
    const QStringList files{folder + QStringLiteral("/quillbox.ini"),
                            folder + QStringLiteral("/group.com.halvorenco.Brindlex.ini")};
    const auto modes = [&] {
        // Modes are written in base 8, so a failure shows the familiar form, such as 700 for the
        // folder.
        QStringList said{QStringLiteral("folder %1").arg(quillbox::test::fileMode(folder), 0, 8)};
        for (const QString &file : files)
            said.append(
                QStringLiteral("%1 %2").arg(QFileInfo(file).fileName()).arg(quillbox::test::fileMode(file), 0, 8));
        return said.join(QStringLiteral(", ")).toStdString();
    };
    const auto theirUsersAlone = [&] {
        // The modes must match exactly: the owner may enter the folder and read and write the
        // files, while group and others get nothing.
        return quillbox::test::fileMode(folder) == 0700u
            && std::all_of(files.begin(), files.end(),
                           [](const QString &file) { return quillbox::test::fileMode(file) == 0600u; });
    };

    struct Case {
        const char *name;
        bool olderFiles;
    };
    const Case cases[] = {{"a first start", false}, {"a start over an older version's files, readable by all", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.olderFiles) {
            QDir().mkpath(folder);
            // Qt gives owner, current user, group and others one hex digit each, so 0x7755 is mode
            // 0755 on disk, and 0x6644 below is 0644.
            ASSERT_TRUE(QFile::setPermissions(folder, QFile::Permissions(0x7755)));
            for (const QString &name : files) {
                QFile file(name);
                // Append creates a file that is missing and keeps the content of one that exists.
                ASSERT_TRUE(file.open(QIODevice::Append));
                ASSERT_TRUE(file.setPermissions(QFile::Permissions(0x6644)));
            }
            // Confirms that the modes really are loose now; otherwise the start below would have
            // nothing to tighten.
            ASSERT_FALSE(theirUsersAlone()) << modes();
        }
        Launch running;
        ASSERT_TRUE(running.waitForOutput(started)) << running.output().toStdString();
        // The program opens its settings once it has started.
        EXPECT_TRUE(quillbox::test::spinUntil(theirUsersAlone)) << modes();
    }
}

TEST(Launch, ALinkIsOutOfTheCommandLineBeforeQtStartsAndWhileItIsHandedOver)
{
    const QStringList arguments{QStringLiteral("-name"), QStringLiteral("quillbox-launch"), signInLink};
    // The options are searched for as 5 + 1 + 15 = 21 bytes with the NUL between them. The length
    // is given because a plain C string would end at that NUL and only "-name" would be looked
    // for.
    const auto showsNoLink = [](const QByteArray &commandLine) {
        EXPECT_TRUE(commandLine.startsWith(QUILLBOX_PROGRAM)) << commandLine.toStdString();
        EXPECT_FALSE(commandLine.contains(token.toUtf8())) << commandLine.toStdString();
        EXPECT_FALSE(commandLine.contains("quillbox://")) << commandLine.toStdString();
        // Qt's own options stay for it.
        EXPECT_TRUE(commandLine.contains(QByteArray("-name\0quillbox-launch", 21))) << commandLine.toStdString();
    };

    // A display that takes the connection and never answers holds the launch inside Qt's start.
    QTcpServer display;
    // An X display N listens on TCP port 6000 + N, so display 100 is port 6100. A port in use
    // moves the search on, up to display 199.
    int displayNumber = 100;
    while (displayNumber < 200 && !display.listen(QHostAddress::LocalHost, quint16(6000 + displayNumber)))
        ++displayNumber;
    ASSERT_TRUE(display.isListening());
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Naming a host in DISPLAY makes the X client connect over TCP, where the test listens,
        // and not through a local socket. The platform is set to xcb so that Qt connects to a
        // display at all.
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral("127.0.0.1:%1").arg(displayNumber));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        Launch starting(arguments, environment);
        // A waiting connection means the launch is inside Qt's start. It gets no answer and stays
        // there, so its command line can be read at leisure.
        ASSERT_TRUE(quillbox::test::spinUntil([&] { return display.hasPendingConnections(); }, 30s));
        showsNoLink(commandLineOf(starting.processId()));
    }

    // The launch that hands the link to the running program (here the test, holding its answer).
    const QString socketPath = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/quillbox/instance");
    QDir().mkpath(QFileInfo(socketPath).path());
    // A socket file left by an earlier program would make listen fail, so it is removed first.
    QLocalServer::removeServer(socketPath);
    QLocalServer running;
    ASSERT_TRUE(running.listen(socketPath)) << running.errorString().toStdString();
    Launch handing(arguments);
    // The launch has connected but is never answered, so it is still alive in the middle of the
    // handover when its command line is read.
    ASSERT_TRUE(quillbox::test::spinUntil([&] { return running.hasPendingConnections(); }, 30s))
        << handing.output().toStdString();
    showsNoLink(commandLineOf(handing.processId()));
    // Nothing will answer this launch, so it is ended by force before the socket closes.
    handing.kill();
    running.close();
}
