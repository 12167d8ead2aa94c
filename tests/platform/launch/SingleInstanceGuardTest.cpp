/*
 * Exercises the guard that lets one instance own a local socket while later launches hand it their
 * links and end. The tests that need a running guard start it on a path inside a temporary folder,
 * watch its urlsOpened signal with a spy, and then play a later launch, a raw client or a flooding
 * process. That guard lives on the test's own thread, so it serves connections only while this
 * thread's event loop turns, which is why client steps are followed by spinning. The spy has to be
 * attached before a client connects, or a hand-over could go uncounted.
 */
#include "Quillbox/platform/launch/SingleInstanceGuard.h"

#include "support/ManualClock.h"
#include "support/SpinUntil.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quillbox;

namespace {

// A later launch runs in its own thread: its hand-over blocks until the running instance, served
// by this thread's event loop, answers.
SingleInstanceGuard::Outcome launchAgain(const QString &socketPath, const QList<QUrl> &urls)
{
    // The guard is built, used and destroyed inside the new thread, so this QObject never crosses
    // threads. Path and links are captured by value for the same reason.
    auto later = std::async(std::launch::async, [socketPath, urls]() {
        SingleInstanceGuard guard(socketPath);
        return guard.start(urls);
    });
    // A wait of zero seconds only polls the future, so the event loop keeps turning between
    // checks. Calling get() straight away would block the very thread the launch needs an answer
    // from.
    EXPECT_TRUE(test::spinUntil([&]() { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                std::chrono::seconds(10)));
    return later.get();
}

// What a killed instance leaves: a socket file nobody listens on.
void leaveStaleSocket(const QString &path)
{
    // bind() creates the socket file but no folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(descriptor, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    // Strictly smaller, so that at least one zero byte of the cleared address remains after the
    // path.
    ASSERT_LT(static_cast<size_t>(encoded.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
    ASSERT_EQ(::bind(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    // Closing a bound socket does not remove its file. After the close below the path still
    // exists, but connecting to it is refused.
    ASSERT_EQ(::listen(descriptor, 1), 0);
    ::close(descriptor);
    ASSERT_TRUE(QFileInfo::exists(path));
}

// Prepared before a fork, so that the child needs neither Qt nor an allocation to connect.
sockaddr_un socketAddress(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    // Copies at most one byte less than the field holds, so the path stays zero-terminated; a
    // longer path is cut.
    std::memcpy(address.sun_path, encoded.constData(),
                qMin(static_cast<size_t>(encoded.size()), sizeof(address.sun_path) - 1));
    return address;
}

// Each test gets its own temporary folder, so no two tests share a socket.
class SingleInstanceGuardTest : public ::testing::Test
{
protected:
    QTemporaryDir m_runtime;
    // Reads m_runtime, so it must be declared after it. The quillbox subfolder does not exist yet:
    // the guard has to create it.
    QString m_socketPath = m_runtime.path() + QStringLiteral("/quillbox/instance");
};

} // namespace

TEST(SingleInstanceGuardPaths, SocketLivesInTheRuntimeFolder)
{
    EXPECT_EQ(SingleInstanceGuard::defaultSocketPath(), qEnvironmentVariable("XDG_RUNTIME_DIR") + "/quillbox/instance");
}

TEST(SingleInstanceGuardPaths, OnlyAbsoluteUrlArgumentsAreOpened)
{
    // The file path and the bare word have no scheme, so they drop out. The three addresses remain
    // in the order given, the https one included.
    const QList<QUrl> urls = SingleInstanceGuard::openedURLs(
        {QStringLiteral("quillbox://signin?token=a"), QStringLiteral("/home/someone/file.txt"), QStringLiteral("plain"),
         QStringLiteral("https://example.com/x"), QStringLiteral("quillbox://signin?token=b")});
    EXPECT_EQ(
        urls,
        (QList<QUrl>{QUrl(QStringLiteral("quillbox://signin?token=a")), QUrl(QStringLiteral("https://example.com/x")),
                     QUrl(QStringLiteral("quillbox://signin?token=b"))}));
}

TEST_F(SingleInstanceGuardTest, ALaterLaunchHandsItsUrlsToTheRunningOneInOrder)
{
    SingleInstanceGuard running(m_socketPath);
    ASSERT_EQ(running.start({}), SingleInstanceGuard::Outcome::Running);
    ASSERT_TRUE(running.isListening());
    QSignalSpy opened(&running, &SingleInstanceGuard::urlsOpened);

    // The %20 shows that an encoded link arrives unchanged, since the received list must equal the
    // sent one.
    const QList<QUrl> urls{QUrl(QStringLiteral("quillbox://signin?token=first")),
                           QUrl(QStringLiteral("quillbox://signin?token=second%20one"))};
    EXPECT_EQ(launchAgain(m_socketPath, urls), SingleInstanceGuard::Outcome::HandedOver);
    // The launch's result and the signal reach the test by separate ways, so the signal may still
    // need a turn of the event loop.
    ASSERT_TRUE(test::spinUntil([&]() { return opened.count() == 1; }));
    EXPECT_EQ(opened.at(0).at(0).value<QList<QUrl>>(), urls);

    // A launch without links hands over an empty list, and ends all the same.
    EXPECT_EQ(launchAgain(m_socketPath, {}), SingleInstanceGuard::Outcome::HandedOver);
    ASSERT_TRUE(test::spinUntil([&]() { return opened.count() == 2; }));
    EXPECT_TRUE(opened.at(1).at(0).value<QList<QUrl>>().isEmpty());
}

TEST_F(SingleInstanceGuardTest, TheSocketIsReachableByItsUserOnly)
{
    SingleInstanceGuard running(m_socketPath);
    ASSERT_EQ(running.start({}), SingleInstanceGuard::Outcome::Running);
    const QFileInfo socket(m_socketPath);
    ASSERT_TRUE(socket.exists());
    // Only the bits of group and others are compared; the owner's are left open.
    EXPECT_EQ(socket.permissions()
                  & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                     | QFile::ExeOther),
              QFile::Permissions());
    // Qt reports the current user's rights beside the owner's, so a folder with mode 0700 owned by
    // this user shows both sets.
    EXPECT_EQ(QFileInfo(socket.absolutePath()).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                  | QFile::ExeUser);
}

TEST_F(SingleInstanceGuardTest, AStaleSocketDoesNotStopTheNextStart)
{
    // Must be in place before the guard starts: binding to a path that already exists fails, and
    // start() has to get past that.
    leaveStaleSocket(m_socketPath);

    SingleInstanceGuard running(m_socketPath);
    ASSERT_EQ(running.start({}), SingleInstanceGuard::Outcome::Running);
    ASSERT_TRUE(running.isListening());
    QSignalSpy opened(&running, &SingleInstanceGuard::urlsOpened);
    EXPECT_EQ(launchAgain(m_socketPath, {QUrl(QStringLiteral("quillbox://signin?token=t"))}),
              SingleInstanceGuard::Outcome::HandedOver);
    EXPECT_TRUE(test::spinUntil([&]() { return opened.count() == 1; }));
}

TEST_F(SingleInstanceGuardTest, AnOversizedHandoverIsDroppedUnopened)
{
    SingleInstanceGuard running(m_socketPath);
    ASSERT_EQ(running.start({}), SingleInstanceGuard::Outcome::Running);
    QSignalSpy opened(&running, &SingleInstanceGuard::urlsOpened);

    QLocalSocket peer;
    peer.connectToServer(m_socketPath);
    ASSERT_TRUE(peer.waitForConnected(2000));
    // 71680 bytes without a newline: one line that never ends.
    peer.write(QByteArray(70 * 1024, 'a'));
    peer.flush();
    // The running instance drops the oversized hand-over and closes the connection.
    EXPECT_TRUE(test::spinUntil([&]() { return peer.state() == QLocalSocket::UnconnectedState; }));
    // Counted after the connection has closed, when nothing more can arrive from it.
    EXPECT_EQ(opened.count(), 0);
}

TEST_F(SingleInstanceGuardTest, AHandoverThatStallsOrExceedsItsLimitsIsDroppedUnopened)
{
    // Time is moved by hand, so the stalling cases need no real five seconds.
    test::ManualClock clock;
    SingleInstanceGuard running(m_socketPath);
    ASSERT_EQ(running.start({}), SingleInstanceGuard::Outcome::Running);
    QSignalSpy opened(&running, &SingleInstanceGuard::urlsOpened);

    QByteArray tooManyLinks;
    // 65 links come to 1810 bytes, far below the 71680 of the paced case, so it is their number
    // that is refused and not their size.
    for (int link = 0; link < 65; ++link)
        tooManyLinks += "quillbox://signin?token=t" + QByteArray::number(link) + '\n';
    struct Case {
        const char *name;
        QList<QByteArray> pieces;
        // True where the peer falls silent, so that only the passing of time can end the
        // connection.
        bool stalls;
    };
    const Case cases[] = {
        {"sends nothing", {}, true},
        {"never ends its list", {"quillbox://signin?token=t\n"}, true},
        // Each line is taken at once, so only the total shows the size.
        {"paced lines beyond the size", QList<QByteArray>(70, QByteArray(1023, ' ') + '\n'), false},
        {"more links than a launch has", {tooManyLinks + '\n'}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QLocalSocket peer;
        peer.connectToServer(m_socketPath);
        ASSERT_TRUE(peer.waitForConnected(2000));
        // A turn of the loop after each piece lets the guard read it before the next one comes.
        // Written in one go, the paced lines would no longer be paced.
        for (const QByteArray &piece : c.pieces) {
            peer.write(piece);
            peer.flush();
            test::spinOnce();
        }
        if (c.stalls) {
            // The guard must first notice the connection and begin timing it. Were the clock moved
            // earlier, the five seconds would be over before they counted.
            test::spinOnce();
            clock.advance(std::chrono::seconds(5));
        }
        EXPECT_TRUE(test::spinUntil([&]() { return peer.state() == QLocalSocket::UnconnectedState; }));
    }
    // One spy watches all the cases, so a single opened hand-over in any of them fails here.
    EXPECT_EQ(opened.count(), 0);
}

TEST_F(SingleInstanceGuardTest, IdleConnectionsGiveWayToALaterLaunch)
{
    SingleInstanceGuard running(m_socketPath);
    ASSERT_EQ(running.start({}), SingleInstanceGuard::Outcome::Running);
    QSignalSpy opened(&running, &SingleInstanceGuard::urlsOpened);

    // Holds the sockets open until the test ends; destroying one would close its connection and
    // free its place.
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int connection = 0; connection < 20; ++connection) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(m_socketPath);
        ASSERT_TRUE(idle.back()->waitForConnected(2000));
    }
    // Only a few are held at once: the oldest are let go.
    EXPECT_TRUE(test::spinUntil([&]() { return idle.front()->state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(launchAgain(m_socketPath, {QUrl(QStringLiteral("quillbox://signin?token=t"))}),
              SingleInstanceGuard::Outcome::HandedOver);
    EXPECT_TRUE(test::spinUntil([&]() { return opened.count() == 1; }));
}

// A flood of idle connections from another process while this one has almost no descriptor left:
// the instance keeps listening, and a later launch is still handed to it rather than starting anew.
TEST_F(SingleInstanceGuardTest, RunningOutOfDescriptorsLeavesTheRunningInstanceReachable)
{
    SingleInstanceGuard running(m_socketPath);
    ASSERT_EQ(running.start({}), SingleInstanceGuard::Outcome::Running);
    QSignalSpy opened(&running, &SingleInstanceGuard::urlsOpened);

    // Each path once beforehand: the sanitizers' first check of a type needs a descriptor of its own.
    {
        std::vector<std::unique_ptr<QLocalSocket>> idle;
        // Nine connections are enough to make the guard let the oldest go, which the wait below
        // confirms.
        for (int connection = 0; connection < 9; ++connection) {
            idle.push_back(std::make_unique<QLocalSocket>());
            idle.back()->connectToServer(m_socketPath);
            ASSERT_TRUE(idle.back()->waitForConnected(2000));
        }
        ASSERT_TRUE(test::spinUntil([&]() { return idle.front()->state() == QLocalSocket::UnconnectedState; }));
        ASSERT_EQ(launchAgain(m_socketPath, {}), SingleInstanceGuard::Outcome::HandedOver);
        // This hand-over is the first signal, so the one at the end of the test is the second.
        ASSERT_TRUE(test::spinUntil([&]() { return opened.count() == 1; }));
    }

    constexpr int flood = 48;
    // Of the 48 connections the 32 oldest must be closed by the guard; up to 16 may still be held.
    constexpr int mustBeLetGo = 32;
    const sockaddr_un address = socketAddress(m_socketPath);
    int done[2];
    // Carries one byte from the child to the parent once enough connections have been closed.
    ASSERT_EQ(::pipe2(done, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // System calls only: the parent has threads. Waits until the oldest connections are let go.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        int sockets[flood];
        for (int &socket : sockets) {
            socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address));
        }
        char byte;
        for (int index = 0; index < mustBeLetGo; ++index) {
            // Blocks while the connection is open and leaves the loop when read() returns 0, the
            // sign that the guard has closed its end.
            while (::read(sockets[index], &byte, 1) > 0) { }
        }
        byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(done[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(done[1]);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Only the soft limit is lowered, so the process may raise it again without privileges.
    rlimit lowered = saved;
    // Counts the descriptors now open; QDir::System brings in those that are sockets or pipes.
    // With 20 listed the limit becomes 24, which leaves next to nothing for accepting 48
    // connections.
    lowered.rlim_cur = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size() + 4;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    // The result is kept instead of asserted here, so that the limit is restored before anything
    // else needs a descriptor. The poll does not wait, which keeps the event loop serving the
    // flood.
    const bool letGo = test::spinUntil(
        [&]() {
            pollfd ready{done[0], POLLIN, 0};
            return ::poll(&ready, 1, 0) > 0;
        },
        std::chrono::seconds(30));
    ::setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_TRUE(letGo) << "the oldest idle connections were never let go";
    EXPECT_TRUE(running.isListening());
    // The child is still alive at this point and holds whatever connections the guard has kept.
    EXPECT_EQ(launchAgain(m_socketPath, {QUrl(QStringLiteral("quillbox://signin?token=t"))}),
              SingleInstanceGuard::Outcome::HandedOver);
    EXPECT_TRUE(test::spinUntil([&]() { return opened.count() == 2; }));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(done[0]);
}
