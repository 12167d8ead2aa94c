/*
 * Tests the keychain backed by a Secret Service, first on the keyring of the desktop session and
 * then on private buses that a helper class starts and stops. The helper runs a bus and, on it,
 * either a real keyring daemon or a fixture that refuses to store. A test then points
 * DBUS_SESSION_BUS_ADDRESS at that bus before it connects. Cases that go through the shared
 * keychain also reset it around each change of bus, since it would otherwise keep the service
 * chosen earlier. Together they check that a locked keyring is not taken for an empty one, and
 * that refused items end up in the private file.
 */
#include "Quillbox/platform/keychain/SecretServiceKeychain.h"

#include "Quillbox/platform/cloud/EmbeddedCloudAuth.h"
#include "Quillbox/platform/keychain/CachedKeychain.h"
#include "Quillbox/platform/keychain/FallbackKeychain.h"
#include "Quillbox/platform/keychain/FileKeychain.h"
#include "support/FileMode.h"
#include "support/MessageRecorder.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

using Status = Keychain::Status;

const Keychain::ItemKey item{QStringLiteral("app.quillbox.test"), QStringLiteral("group"), QStringLiteral("account")};

// Runs inside the headless desktop started with --keyring: its Secret Service is unlocked.
TEST(SecretServiceKeychainTest, StoresReplacesAndRemovesItemsKeyedByServiceGroupAndAccount)
{
    const std::unique_ptr<SecretServiceKeychain> keychain = SecretServiceKeychain::connect();
    ASSERT_NE(keychain, nullptr) << "no Secret Service in the headless desktop";
    // Tests run in parallel on one keyring: an account of this process's own.
    const Keychain::ItemKey key{item.service, item.accessGroup,
                                QStringLiteral("account-%1").arg(QCoreApplication::applicationPid())};

    EXPECT_EQ(keychain->read(key).status, Status::NotFound);
    // Holds a NUL and a byte that is not valid UTF-8, so a value cut at the NUL or passed through
    // text would not come back equal.
    const QByteArray value("\x00\xff secret", 9);
    ASSERT_TRUE(keychain->write(key, value));
    EXPECT_EQ(keychain->read(key), (Keychain::ReadResult{Status::Found, value}));
    EXPECT_EQ(keychain->read({QStringLiteral("other"), key.accessGroup, key.account}).status, Status::NotFound);
    EXPECT_EQ(keychain->read({key.service, QStringLiteral("other"), key.account}).status, Status::NotFound);

    ASSERT_TRUE(keychain->write(key, "replaced"));
    // Reads over a new keychain object, so the value cannot come from something the first one
    // remembered.
    EXPECT_EQ(SecretServiceKeychain::connect()->read(key).value, "replaced") << "kept by the service";
    ASSERT_TRUE(keychain->remove(key));
    EXPECT_EQ(keychain->read(key).status, Status::NotFound);
    // The item is already gone; removing it again counts as success.
    EXPECT_TRUE(keychain->remove(key));
}

TEST(SecretServiceKeychainTest, SharedKeychainIsTheSecretService)
{
    auto *cached = dynamic_cast<CachedKeychain *>(&Keychain::shared());
    // A null from the first cast is passed on as null, so a shared keychain without a cache fails
    // the check instead of crashing the test.
    EXPECT_NE(cached ? dynamic_cast<FallbackKeychain *>(&cached->keychain()) : nullptr, nullptr);
    // The shared keychain holds the process's session bus; a later case points it at a bus of its own.
    Keychain::setShared(nullptr);
}

// A keyring daemon on a private bus of this test, so locking it disturbs no other test; or in its
// place a Secret Service that answers and will not store anything.
class PrivateKeyring
{
public:
    enum class Start { Unlocked, RefusingWithALockedDefaultCollection, RefusingWithoutADefaultCollection };

    // Blocks until the service is ready or a deadline passes. It cannot report failure itself: if
    // the bus does not start, the address stays empty and no service is launched, so a test has to
    // check address() or defaultCollection() before going on.
    explicit PrivateKeyring(Start start = Start::Unlocked)
        : m_previousBus(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
    {
        // Without forking, the daemon stays the process held here, which the destructor can then
        // end. The address is printed to descriptor 1, standard output, where the loop below reads
        // it.
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        // The address may arrive in pieces on a busy machine: wait for its whole line.
        const QDeadlineTimer busDeadline(std::chrono::seconds(10));
        while (!m_bus.canReadLine()) {
            // Each wait gets only what is left of the ten seconds, so output arriving in pieces
            // cannot stretch the total.
            if (busDeadline.hasExpired() || !m_bus.waitForReadyRead(int(busDeadline.remainingTime())))
                return;
        }
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        const QString home = test::TestEnvironment::root() + QStringLiteral("/keyring-home");
        QDir().mkpath(home + QStringLiteral("/runtime"));
        // Starts from the environment of the test and replaces the bus and the home, data and
        // runtime folders, so the service keeps its files under the test root and not in the
        // keyring of whoever runs the tests.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
        m_keyring.setProcessEnvironment(environment);
        // Joins error output with standard output, so log() shows both when the daemon fails to
        // start.
        m_keyring.setProcessChannelMode(QProcess::MergedChannels);
        const bool unlocked = start == Start::Unlocked;
        if (unlocked) {
            m_keyring.start(
                QStringLiteral("gnome-keyring-daemon"),
                {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
            m_keyring.waitForStarted();
            // Without an event loop running, only waiting pushes the password down the pipe.
            m_keyring.write("password");
            m_keyring.waitForBytesWritten(2000);
            // The daemon reads the password from its standard input up to the end, so the pipe has
            // to be closed before it can unlock.
            m_keyring.closeWriteChannel();
        } else {
            const bool locked = start == Start::RefusingWithALockedDefaultCollection;
            m_keyring.start(QStringLiteral(QUILLBOX_REFUSING_SECRET_SERVICE),
                            {locked ? QStringLiteral("locked") : QStringLiteral("none")});
        }
        // A connection under its own name, apart from the process's shared session bus, so the
        // helper can watch and lock this keyring without touching the connection the tests use.
        m_connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_address, QStringLiteral("keyring-test")));
        // Calling the service before the daemon owns its name would have the bus activate a second,
        // locked daemon in its place: ask the bus about the name first, which activates nothing.
        const QDeadlineTimer deadline(std::chrono::seconds(30));
        while (!m_connection->interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value()
               && !deadline.hasExpired())
            QThread::msleep(50);
        // Owning the name does not yet mean that the default collection exists, so this waits for
        // it too, within the same 30 seconds. The refusing fixture is left out: with "none" there
        // is never a collection, and the loop would use up the whole deadline.
        while (unlocked && defaultCollection().isEmpty() && !deadline.hasExpired())
            QThread::msleep(50);
    }

    // The test's bus comes back, whatever the case pointed the process at.
    ~PrivateKeyring()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_previousBus);
        m_connection.reset();
        // Connections are kept by name, and connecting again under a known name gives back the old
        // one. A later PrivateKeyring would then talk to a bus that is gone.
        QDBusConnection::disconnectFromBus(QStringLiteral("keyring-test"));
        // The service goes first, while its bus still runs. Each process gets three seconds to end
        // by itself before it is killed, and the last wait lets a killed one finish before its
        // QProcess is destroyed.
        for (QProcess *process : {&m_keyring, &m_bus}) {
            process->terminate();
            if (!process->waitForFinished(3000))
                process->kill();
            process->waitForFinished();
        }
    }

    QString address() const { return m_address; }
    // Takes the output out of the process's buffer, so a second call returns only what came since.
    QString log() { return QString::fromUtf8(m_keyring.readAll()); }

    QString defaultCollection() const
    {
        const QDBusReply<QDBusObjectPath> reply = call(QStringLiteral("ReadAlias"), {QStringLiteral("default")});
        // An error reply and the path "/", which stands for no collection, both become an empty
        // string. The constructor can therefore poll this until a real path appears.
        return reply.isValid() && reply.value().path() != QLatin1String("/") ? reply.value().path() : QString();
    }

    // Needs the connection made by a constructor that ran to its end. True means the service
    // answered without an error; which collections the reply lists is not looked at.
    bool lock(const QString &collection) const
    {
        const QDBusMessage reply = m_connection->call(message(
            QStringLiteral("Lock"), {QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(collection)})}));
        return reply.type() == QDBusMessage::ReplyMessage;
    }

private:
    static QDBusMessage message(const QString &method, const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
                                                              QStringLiteral("/org/freedesktop/secrets"),
                                                              QStringLiteral("org.freedesktop.Secret.Service"), method);
        message.setArguments(arguments);
        return message;
    }
    // Gives an empty message when there is no connection, which a QDBusReply treats as invalid.
    // The two-second limit keeps one silent call from using up the constructor's deadline.
    QDBusMessage call(const QString &method, const QVariantList &arguments) const
    {
        if (!m_connection || !m_connection->isConnected())
            return {};
        return m_connection->call(message(method, arguments), QDBus::Block, 2000);
    }

    // Read before a test changes the variable, and put back by the destructor.
    QByteArray m_previousBus;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_connection;
};

TEST(SecretServiceKeychainTest, LockedKeyringIsUnusableNotEmpty)
{
    PrivateKeyring keyring;
    const QString collection = keyring.defaultCollection();
    ASSERT_FALSE(collection.isEmpty()) << "the private keyring did not start: " << keyring.log().toStdString();
    qputenv("DBUS_SESSION_BUS_ADDRESS", keyring.address().toUtf8());
    const std::unique_ptr<SecretServiceKeychain> keychain = SecretServiceKeychain::connect();
    ASSERT_NE(keychain, nullptr);
    // Written while the collection is still unlocked: the later checks need an item that is known
    // to exist behind the lock.
    ASSERT_TRUE(keychain->write(item, "secret"));

    ASSERT_TRUE(keyring.lock(collection));

    EXPECT_EQ(keychain->read(item).status, Status::Unusable) << "a locked item";
    EXPECT_EQ(keychain->read({item.service, item.accessGroup, QStringLiteral("missing")}).status, Status::Unusable)
        << "a miss in a locked keyring proves nothing";
    EXPECT_FALSE(keychain->write(item, "other"));
    EXPECT_FALSE(keychain->remove(item));
}

// A service that answers but will not store: its default collection stays locked (its user did
// not unlock it), or it has none. What it refuses goes to the private file, as with no service.
TEST(SecretServiceKeychainTest, WhatARefusingServiceWillNotStoreIsKeptInThePrivateFile)
{
    struct Case {
        const char *name;
        PrivateKeyring::Start service;
        const char *why;
    };
    const Case cases[] = {
        {"a locked default collection", PrivateKeyring::Start::RefusingWithALockedDefaultCollection,
         "its default collection is locked"},
        {"no default collection", PrivateKeyring::Start::RefusingWithoutADefaultCollection,
         "it has no default collection"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case. Its destructor stops the service and restores the bus before
        // the next case starts its own.
        PrivateKeyring keyring(c.service);
        ASSERT_FALSE(keyring.address().isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", keyring.address().toUtf8());
        const QString path = FileKeychain::defaultPath();
        // The default path is the same for both cases, so a session left by the first one could
        // make the second pass.
        QFile::remove(path);
        // Drops the keychain chosen earlier, so that the next call to shared() chooses again on
        // the bus just set. Done before that, it would be of no use.
        Keychain::setShared(nullptr);

        test::MessageRecorder log("platform.keychain");
        Keychain &keychain = Keychain::shared();
        const Keychain::ItemKey session{QStringLiteral("app.quillbox.auth"), QString(), QStringLiteral("session.p")};
        EXPECT_TRUE(keychain.write(session, "first session"));
        EXPECT_TRUE(keychain.write(session, "second session"));
        EXPECT_EQ(keychain.read(session), (Keychain::ReadResult{Status::Found, "second session"}));
        EXPECT_EQ(test::fileMode(path), 0600u);
        EXPECT_EQ(test::fileMode(QFileInfo(path).path()), 0700u);
        EXPECT_EQ(FileKeychain(path).read(session).value, "second session");
        const QStringList said = log.texts();
        // Two writes were refused but only one message is expected: the reason and the file's path
        // are told once, not at each write.
        ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
        EXPECT_TRUE(said.first().contains(QLatin1String(c.why))) << said.first().toStdString();
        EXPECT_TRUE(said.first().contains(path)) << said.first().toStdString();
        // Both stored values and the account name contain this word, so one check covers them all.
        EXPECT_FALSE(said.first().contains(QLatin1String("session"))) << "no secret in the log";

        EXPECT_EQ(keychain.read({session.service, session.accessGroup, QStringLiteral("missing")}).status,
                  Status::Unusable)
            << "the service still cannot vouch for a miss";
        Keychain::setShared(nullptr);
    }
}

// The embedded cloud's signing keys are read before they are made: a refusing service cannot vouch
// for their absence, yet its user signs in, and the next start goes on with the same session.
TEST(SecretServiceKeychainTest, ARefusingServiceStillLetsItsUserSignInToTheEmbeddedCloud)
{
    for (const PrivateKeyring::Start start : {PrivateKeyring::Start::RefusingWithALockedDefaultCollection,
                                              PrivateKeyring::Start::RefusingWithoutADefaultCollection}) {
        SCOPED_TRACE(start == PrivateKeyring::Start::RefusingWithALockedDefaultCollection ? "locked" : "none");
        PrivateKeyring keyring(start);
        ASSERT_FALSE(keyring.address().isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", keyring.address().toUtf8());
        QFile::remove(FileKeychain::defaultPath());
        const QString database = test::TestEnvironment::root() + QStringLiteral("/auth.sqlite");
        // Removes what an earlier case stored, so the user found at the end can only come from the
        // sign-in below.
        QFile::remove(database);
        Keychain::setShared(nullptr);

        QString uid;
        {
            // Lives in a scope of its own, so the first object is gone before a second one opens
            // the same database. Only the uid is carried out, for comparison.
            EmbeddedCloudAuth auth(database);
            const CloudAuth::SignInResult signedIn = QCoro::waitFor(
                auth.signInWithCustomToken(auth.issueCustomToken(QStringLiteral("user-1"), std::chrono::minutes(5))));
            uid = signedIn.user.uid();
            EXPECT_FALSE(QCoro::waitFor(auth.idToken(signedIn.user, true)).isEmpty());
        }
        // The next start: the keychain chosen again, as a new process would.
        Keychain::setShared(nullptr);
        EmbeddedCloudAuth again(database);
        // Stops here if no user was restored, because the lines below dereference the result.
        ASSERT_TRUE(again.currentUser());
        EXPECT_EQ(again.currentUser()->uid(), uid);
        EXPECT_FALSE(QCoro::waitFor(again.idToken(*again.currentUser(), true)).isEmpty());
        Keychain::setShared(nullptr);
    }
}

} // namespace
