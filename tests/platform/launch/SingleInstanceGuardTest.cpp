#include "Quillbox/platform/launch/SingleInstanceGuard.h"

#include "support/SpinUntil.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quillbox;

namespace {

// A later launch runs in its own thread: its hand-over blocks until the running instance, served
// by this thread's event loop, answers.
SingleInstanceGuard::Outcome launchAgain(const QString &socketPath, const QList<QUrl> &urls)
{
    auto later = std::async(std::launch::async, [socketPath, urls]() {
        SingleInstanceGuard guard(socketPath);
        return guard.start(urls);
    });
    EXPECT_TRUE(test::spinUntil([&]() { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                std::chrono::seconds(10)));
    return later.get();
}

// What a killed instance leaves: a socket file nobody listens on.
void leaveStaleSocket(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(descriptor, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    ASSERT_LT(static_cast<size_t>(encoded.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
    ASSERT_EQ(::bind(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(descriptor, 1), 0);
    ::close(descriptor);
    ASSERT_TRUE(QFileInfo::exists(path));
}

class SingleInstanceGuardTest : public ::testing::Test
{
protected:
    QTemporaryDir m_runtime;
    QString m_socketPath = m_runtime.path() + QStringLiteral("/quillbox/instance");
};

} // namespace

TEST(SingleInstanceGuardPaths, SocketLivesInTheRuntimeFolder)
{
    EXPECT_EQ(SingleInstanceGuard::defaultSocketPath(), qEnvironmentVariable("XDG_RUNTIME_DIR") + "/quillbox/instance");
}

TEST(SingleInstanceGuardPaths, OnlyAbsoluteUrlArgumentsAreOpened)
{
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

    const QList<QUrl> urls{QUrl(QStringLiteral("quillbox://signin?token=first")),
                           QUrl(QStringLiteral("quillbox://signin?token=second%20one"))};
    EXPECT_EQ(launchAgain(m_socketPath, urls), SingleInstanceGuard::Outcome::HandedOver);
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
    EXPECT_EQ(socket.permissions()
                  & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                     | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_EQ(QFileInfo(socket.absolutePath()).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                  | QFile::ExeUser);
}

TEST_F(SingleInstanceGuardTest, AStaleSocketDoesNotStopTheNextStart)
{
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
    peer.write(QByteArray(70 * 1024, 'a'));
    peer.flush();
    // The running instance drops the oversized hand-over and closes the connection.
    EXPECT_TRUE(test::spinUntil([&]() { return peer.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(opened.count(), 0);
}
