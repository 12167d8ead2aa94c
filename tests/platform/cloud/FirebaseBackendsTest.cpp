/*
 * Runs the Firestore documents client and the Firebase sign-in client against local emulators and
 * checks what reaches the server. The base fixture supplies one direct client; tests make further
 * clients for small pages, manual polling or a broken network. Proxied clients are made by
 * pointing the emulator's environment variable at a local proxy just while the client connects,
 * then restoring it, so the direct client can check what was stored. The sign-in fixture adds the
 * Authentication emulator and feeds each account's ID token into a documents client. Network
 * traffic runs in real time, even where a manual scheduler controls polling.
 */
#include "Quillbox/platform/cloud/CloudAuthError.h"
#include "Quillbox/platform/cloud/FirebaseCloudAuth.h"
#include "Quillbox/platform/cloud/FirebaseCloudDocuments.h"
#include "Quillbox/platform/concurrency/ManualScheduler.h"
#include "support/CloudAwait.h"
#include "support/CloudTestBackend.h"
#include "support/FakeCloudAuth.h"
#include "support/FirebaseEmulator.h"
#include "support/MemoryKeychain.h"
#include "support/SpinUntil.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quillbox;
using test::CloudBackendKind;
using test::FirebaseEmulator;

namespace {

// What only the Firebase backends do, on the emulators: paging, field paths, polling listeners,
// the real authentication service and the rules file, and cut or held-up connections.
class FirebaseBackendsTest : public ::testing::Test
{
protected:
    // The constructor body runs after the member initializers, so the backend and its documents
    // already exist when the user is set.
    FirebaseBackendsTest() { auth.setCurrentUser(CloudUser(QStringLiteral("alice"), std::nullopt, false)); }

    void SetUp() override { QUILLBOX_SKIP_UNAVAILABLE_CLOUD_BACKEND(CloudBackendKind::FirestoreEmulator); }

    // Builds users/<uid>/library, the area most tests write to. Tests with real accounts pass the
    // account's own uid in place of the default.
    static CloudCollectionReference library(const QString &uid = QStringLiteral("alice"))
    {
        return CloudDocuments::collection(QStringLiteral("users")).document(uid).collection(QStringLiteral("library"));
    }
    static QStringList idsOf(const CloudQuerySnapshot &snapshot)
    {
        QStringList ids;
        for (const CloudDocumentSnapshot &document : snapshot.documents)
            ids.append(document.documentId());
        return ids;
    }

    test::FakeCloudAuth auth;
    std::unique_ptr<test::CloudTestBackend> backend
        = test::CloudTestBackend::create(CloudBackendKind::FirestoreEmulator);
    // Taken from backend, so it has to stay declared after it: members are initialized in
    // declaration order, and the reference is good only as long as backend lives.
    CloudDocuments &documents = backend->documents();
};

TEST_F(FirebaseBackendsTest, ReadsLongCollectionsPageByPageAndQuotesFieldNames)
{
    constexpr int pageSize = 20;
    // With a page size of 20 this makes 45 documents: two full pages and a last one of 5. A reader
    // that stopped after the first page would return 20 ids, and one that dropped a short last
    // page would return 40.
    constexpr int count = 2 * pageSize + 5;
    QStringList expected;
    CloudWriteBatch batch;
    for (int i = 0; i < count; ++i) {
        // The number is padded to four digits so that ids sort as text in the order they are made:
        // w0009 comes before w0010, whereas w10 would come before w2. The comparison with expected
        // depends on that order.
        const QString id = QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0'));
        expected.append(id);
        batch.setMerge(library().document(id), {{"n", i}});
    }
    test::awaitCloud(documents.commit(batch));
    const std::unique_ptr<CloudDocuments> paged = backend->connectWithPageSize(pageSize);
    EXPECT_EQ(idsOf(test::awaitCloud(paged->getDocuments(library()))), expected);

    // Names that are no plain identifiers travel quoted, and a merge touches only them.
    const CloudDocumentReference odd = library().document(QStringLiteral("odd id #1?"));
    // The names cover a dot, a space, a backtick with a backslash, and letters outside ASCII. The
    // last of these holds an explicit null, and "keep" is a plain field that the second merge must
    // leave alone.
    const CloudFields fields{
        {"a.b", 1}, {"with space", "x"}, {"back`tick\\", true}, {"ünï", CloudValue()}, {"keep", 7}};
    test::awaitCloud(documents.setMerge(odd, fields));
    // Only two of the five fields are named here. "a.b" goes from 1 to 2, and must not be taken as
    // a field b inside a map a. "with space" holds the text "x", and incrementing a value that is
    // not a number sets it to the operand, so it becomes 3.
    test::awaitCloud(documents.setMerge(odd, {{"a.b", 2}, {"with space", CloudValue::increment(3)}}));
    CloudFields merged = fields;
    merged.insert("a.b", 2);
    merged.insert("with space", 3);
    EXPECT_EQ(test::awaitCloud(documents.getDocument(odd)).fields(), merged);

    struct Case {
        const char *name;
        CloudQuery query;
        QStringList ids;
    };
    // Equality depends on type: the integer 31 finds w0031, while the text "31" finds nothing. The
    // null query finds only the document that stores a null, not the 45 documents that lack the
    // field.
    const Case cases[] = {
        {"quoted field", library().whereEqualTo("a.b", 2), {"odd id #1?"}},
        {"null", library().whereEqualTo("ünï", CloudValue()), {"odd id #1?"}},
        {"integer", library().whereEqualTo("n", 31), {"w0031"}},
        {"no match", library().whereEqualTo("n", "31"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idsOf(test::awaitCloud(documents.getDocuments(c.query))), c.ids);
    }
}

TEST_F(FirebaseBackendsTest, AListenerSeesAnotherClientsWriteWithinOnePollAndBacksOffWhileNothingChanges)
{
    ManualScheduler scheduler(QDateTime::currentDateTimeUtc());
    // Installed before the listening client is made, so that its polls and time-outs are placed on
    // the manual clock and time moves only through advance().
    Scheduler::setShared(&scheduler);
    const std::unique_ptr<CloudDocuments> otherDevice = backend->connect();
    QList<QStringList> seen;
    // Only snapshots are recorded, so the size of seen counts deliveries. A poll that finds
    // nothing new must leave it unchanged.
    auto registration = otherDevice->addQueryListener(library(), [&](const auto &snapshot, const auto &error) {
        EXPECT_FALSE(error);
        if (snapshot)
            seen.append(idsOf(*snapshot));
    });
    // A poll is over when only its next poll is left on the clock: a request in flight holds a
    // time-out of its own.
    const auto nextPollIn = [&](std::chrono::seconds interval) {
        // The wait is in real time because the emulator answers in real time, while the manual
        // clock stands still. The time to the next poll can therefore be compared exactly.
        return test::spinUntil([&] { return scheduler.pendingCount() == 1 && scheduler.nextDue() == interval; },
                               std::chrono::seconds(30));
    };
    // The first delivery and the scheduling of the next poll must both be over before the write
    // below. Otherwise the first read could already pick the write up, and the test would not show
    // that a poll found it.
    ASSERT_TRUE(test::spinUntil([&] { return seen.size() == 1; }, std::chrono::seconds(30)));
    ASSERT_TRUE(nextPollIn(FirebaseCloudDocuments::pollInterval));

    // Written through the fixture's client, not the listening one, so the listener can learn of it
    // only from the server.
    test::awaitCloud(documents.setMerge(library().document("first"), {{"pkey", "a"}}));
    scheduler.advance(FirebaseCloudDocuments::pollInterval);
    ASSERT_TRUE(test::spinUntil([&] { return seen.size() == 2; }, std::chrono::seconds(30)));
    EXPECT_EQ(seen.last(), QStringList{"first"});

    // Unchanged polls come after 10, 20, 40 and then every 60 seconds.
    const std::chrono::seconds intervals[]
        = {std::chrono::seconds(10), std::chrono::seconds(20), std::chrono::seconds(40), std::chrono::seconds(60),
           std::chrono::seconds(60)};
    // The poll that delivered "first" leaves the next one 10 seconds away. Each unchanged poll
    // then doubles the wait, 10 to 20 to 40, and the next doubling to 80 is held at 60.
    for (const std::chrono::seconds interval : intervals) {
        SCOPED_TRACE(interval.count());
        ASSERT_TRUE(nextPollIn(interval));
        scheduler.advance(interval);
    }
    ASSERT_TRUE(nextPollIn(std::chrono::seconds(60)));
    // Five unchanged polls have run since the second delivery, and none of them called the
    // listener with a snapshot.
    EXPECT_EQ(seen.size(), 2);
    test::awaitCloud(documents.setMerge(library().document("second"), {{"pkey", "b"}}));
    // A change made during the longest wait is still seen at the next poll, so the clock has to
    // move the full 60 seconds here.
    scheduler.advance(std::chrono::seconds(60));
    ASSERT_TRUE(test::spinUntil([&] { return seen.size() == 3; }, std::chrono::seconds(30)));
    EXPECT_EQ(seen.last(), (QStringList{"first", "second"}));
    // A change brings the interval back to its start.
    ASSERT_TRUE(nextPollIn(FirebaseCloudDocuments::pollInterval));

    // The listener goes first, then the wait for an empty clock shows that neither a poll nor a
    // request time-out is left. Only then is the shared pointer cleared, which must happen before
    // the local scheduler goes out of scope.
    registration.remove();
    ASSERT_TRUE(test::spinUntil([&] { return scheduler.pendingCount() == 0; }));
    Scheduler::setShared(nullptr);
}

TEST_F(FirebaseBackendsTest, AReadWhoseClientGoesAwayMeanwhileEndsUnavailable)
{
    struct Case {
        const char *name;
        // Starts a read on the client it is given. The client is passed by reference, so the
        // coroutine must not touch it again after its co_await, when it may have been destroyed.
        std::function<QCoro::Task<>(CloudDocuments &)> read;
    };
    const Case cases[] = {
        {"document",
         [](CloudDocuments &client) -> QCoro::Task<> { co_await client.getDocument(library().document("a")); }},
        {"collection", [](CloudDocuments &client) -> QCoro::Task<> { co_await client.getDocuments(library()); }},
        {"query",
         [](CloudDocuments &client) -> QCoro::Task<> {
             co_await client.getDocuments(library().whereEqualTo("pkey", "a"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CloudDocuments> client = backend->connect();
        // A QCoro task starts running when it is called, not when it is awaited, so the read has
        // already been issued when the client is destroyed on the next statement.
        QCoro::Task<> reading = c.read(*client);
        // The answer comes to a client that is gone, as a listener's poll may find.
        client.reset();
        // The task must still finish, and with an error: a read that never completed would leave
        // its caller suspended for good.
        const std::optional<CloudDocumentsError> error = test::awaitCloudError(std::move(reading));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), CloudDocumentsError::Code::Unavailable);
    }
}

// Forwards connections to the emulator; the first ones are cut after the given number of bytes
// of their request, as a network that drops mid-request does.
class CuttingProxy : public QObject
{
public:
    CuttingProxy(quint16 target, qint64 cutAfter, int cutConnections)
        : m_target(target)
        , m_cutAfter(cutAfter)
        , m_cutConnections(cutConnections)
    {
        // Port 0 lets the system choose a free port, so host() has an address to give only once
        // listen() has run.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied. The
            // count is raised before the comparison: with m_cutConnections at 1, connection 1 is
            // cut and connection 2 passes whole.
            while (QTcpSocket *client = m_server.nextPendingConnection())
                forward(client, ++m_connections <= m_cutConnections);
        });
    }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    int connections() const { return m_connections; }

private:
    void forward(QTcpSocket *client, bool cut)
    {
        // The client socket owns its upstream socket, so deleting the client ends both halves of
        // the connection.
        auto *upstream = new QTcpSocket(client);
        upstream->connectToHost(QHostAddress::LocalHost, m_target);
        // Counts the request bytes passed on for this connection alone. It is shared because the
        // handler's captures are constant copies, yet the total has to last from one call to the
        // next.
        auto sent = std::make_shared<qint64>(0);
        QObject::connect(client, &QTcpSocket::readyRead, upstream, [=, this] {
            // Bytes that arrive before the upstream is connected stay in the client's buffer. The
            // connected handler below emits readyRead again to fetch them; without that, a request
            // that had fully arrived by then would never be forwarded.
            if (upstream->state() != QAbstractSocket::ConnectedState)
                return;
            QByteArray bytes = client->readAll();
            // Exactly m_cutAfter bytes get through. With a limit of 600, 400 already sent and 300
            // new ones, the sum of 700 reaches the limit, so 200 more are written before both
            // sides are dropped.
            if (cut && *sent + bytes.size() >= m_cutAfter) {
                upstream->write(bytes.left(m_cutAfter - *sent));
                // abort() throws away whatever is still in the write buffer, so the bytes are
                // pushed to the system first.
                upstream->flush();
                upstream->abort();
                client->abort();
                // Deletion is deferred because this code runs inside a signal of the same socket.
                client->deleteLater();
                return;
            }
            *sent += bytes.size();
            upstream->write(bytes);
        });
        QObject::connect(upstream, &QTcpSocket::connected, client, [=] { Q_EMIT client->readyRead(); });
        QObject::connect(upstream, &QTcpSocket::readyRead, client, [=] { client->write(upstream->readAll()); });
        // disconnectFromHost() lets pending bytes go out before it closes, so the end of an answer
        // is not lost when the emulator closes first.
        QObject::connect(upstream, &QTcpSocket::disconnected, client, [=] { client->disconnectFromHost(); });
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }

    QTcpServer m_server;
    quint16 m_target;
    qint64 m_cutAfter;
    int m_cutConnections;
    int m_connections = 0;
};

TEST_F(FirebaseBackendsTest, AConnectionCutMidBatchLeavesNoPartialWrite)
{
    const QString emulatorHost = qEnvironmentVariable("FIRESTORE_EMULATOR_HOST");
    struct Case {
        const char *name;
        bool withIncrement;
        int cutConnections;
        bool committed;
    };
    // 1000 stands for more connections than the client will try, so no attempt gets through. With
    // 1, only the first attempt is lost and a retry can succeed.
    const Case cases[] = {
        {"idempotent batch, every connection cut", false, 1000, false},
        {"batch with an increment, every connection cut", true, 1000, false},
        {"idempotent batch, first connection cut", false, 1, true},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cut inside the body, well before its end.
        CuttingProxy proxy(QUrl(QStringLiteral("http://") + emulatorHost).port(), 600, c.cutConnections);
        // Only the client made between the two qputenv calls goes through the proxy.
        qputenv("FIRESTORE_EMULATOR_HOST", proxy.host().toUtf8());
        const std::unique_ptr<CloudDocuments> cutOff = backend->connect();
        qputenv("FIRESTORE_EMULATOR_HOST", emulatorHost.toUtf8());

        // Each round has its own collection, round1, round2 and round3, so the number stored is
        // not affected by earlier rounds.
        const CloudCollectionReference words
            = CloudDocuments::collection("users").document("alice").collection(QStringLiteral("round%1").arg(++round));
        CloudWriteBatch batch;
        for (int i = 0; i < 20; ++i) {
            CloudFields fields{{"pkey", QStringLiteral("word %1").arg(i)}};
            if (c.withIncrement)
                fields.insert("count", CloudValue::increment());
            batch.setMerge(words.document(QString::number(i)), fields);
        }
        const std::optional<CloudDocumentsError> error = test::awaitCloudError(cutOff->commit(batch));
        // Read through the fixture's client, which bypasses the proxy. The count must be 0 or 20;
        // anything between would be a batch applied in part.
        const qsizetype stored = test::awaitCloud(documents.getDocuments(words)).documents.size();
        // Holds in all three cases, so a client that gave up after its first cut connection would
        // fail even where an error is the expected outcome.
        EXPECT_GT(proxy.connections(), 1);
        if (c.committed) {
            EXPECT_FALSE(error) << error->description().toStdString();
            EXPECT_EQ(stored, 20);
        } else {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), CloudDocumentsError::Code::Unavailable);
            EXPECT_EQ(stored, 0);
        }
    }

    // With nothing listening at all, reads fail as unavailable after their retries.
    qputenv("FIRESTORE_EMULATOR_HOST", QByteArray("127.0.0.1:9"));
    const std::unique_ptr<CloudDocuments> offline = backend->connect();
    qputenv("FIRESTORE_EMULATOR_HOST", emulatorHost.toUtf8());
    const auto unreachable = test::awaitCloudOutcome(offline->getDocument(library().document("set0"))).error;
    ASSERT_TRUE(unreachable);
    EXPECT_EQ(unreachable->code(), CloudDocumentsError::Code::Unavailable);
}

// Forwards connections to the emulator, holding back the request of the first one until a later
// connection has had its answer, or for two seconds when none comes: a network on which an
// earlier request arrives late.
class HoldingProxy : public QObject
{
public:
    explicit HoldingProxy(quint16 target)
        : m_target(target)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Only the first connection is held; later ones are forwarded at once.
            while (QTcpSocket *client = m_server.nextPendingConnection())
                forward(client, ++m_connections == 1);
        });
        // A client that sends its second write only after the first has been answered never opens
        // the way for release() through a later answer. The timer frees the held request then, so
        // such a client is not blocked for ever.
        QTimer::singleShot(std::chrono::seconds(2), this, [this] { release(); });
    }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    // The held request has had its answer.
    bool heldRequestAnswered() const { return m_heldAnswered; }

private:
    void release()
    {
        // Both the timer and every answer on a later connection come here, but only the first call
        // acts. The flag is set before readyRead is emitted because the handler tests it and would
        // otherwise hold the bytes back again.
        if (std::exchange(m_released, true))
            return;
        // There may be no held socket, either because none has connected yet or because it has
        // already closed. A first connection that arrives after the release is simply forwarded.
        if (m_held)
            Q_EMIT m_held->readyRead();
    }
    void forward(QTcpSocket *client, bool held)
    {
        auto *upstream = new QTcpSocket(client);
        upstream->connectToHost(QHostAddress::LocalHost, m_target);
        if (held)
            m_held = client;
        // Two conditions must be met before the bytes move: the upstream is connected and the hold
        // is over. Whichever comes last emits readyRead again, so the order does not matter.
        QObject::connect(client, &QTcpSocket::readyRead, upstream, [=, this] {
            if (upstream->state() == QAbstractSocket::ConnectedState && (!held || m_released))
                upstream->write(client->readAll());
        });
        QObject::connect(upstream, &QTcpSocket::connected, client, [=] { Q_EMIT client->readyRead(); });
        // The first bytes of an answer count as the answer. On a later connection they show that
        // the later request was handled, which is the moment to let the earlier one through.
        QObject::connect(upstream, &QTcpSocket::readyRead, client, [=, this] {
            client->write(upstream->readAll());
            if (held)
                m_heldAnswered = true;
            else
                release();
        });
        QObject::connect(upstream, &QTcpSocket::disconnected, client, [=] { client->disconnectFromHost(); });
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }

    QTcpServer m_server;
    quint16 m_target;
    int m_connections = 0;
    // Clears itself when the socket is deleted after disconnecting, so release() cannot reach a
    // dead object.
    QPointer<QTcpSocket> m_held;
    bool m_released = false;
    bool m_heldAnswered = false;
};

TEST_F(FirebaseBackendsTest, AnEarlierWriteHeldUpOnTheNetworkNeverLandsOverALaterOne)
{
    const QString emulatorHost = qEnvironmentVariable("FIRESTORE_EMULATOR_HOST");
    HoldingProxy proxy(QUrl(QStringLiteral("http://") + emulatorHost).port());
    qputenv("FIRESTORE_EMULATOR_HOST", proxy.host().toUtf8());
    const std::unique_ptr<CloudDocuments> slowNetwork = backend->connect();
    qputenv("FIRESTORE_EMULATOR_HOST", emulatorHost.toUtf8());

    // Each write holds the whole state, as a settings store sends it.
    const CloudDocumentReference settings
        = CloudDocuments::collection("users").document("alice").collection("checkerSettings").document("main");
    // Not awaited, so the second write is issued while this one may still be held in the proxy.
    slowNetwork->setMergeWithoutWaiting(settings, {{"appMode", "blocklist"}});
    test::awaitCloud(slowNetwork->setMerge(settings, {{"appMode", "allowlist"}}));
    // The check must wait until the held request has been answered. Read sooner, the document
    // could show "allowlist" merely because the late write had not arrived yet.
    ASSERT_TRUE(test::spinUntil([&] { return proxy.heldRequestAnswered(); }, std::chrono::seconds(30)));
    EXPECT_EQ(test::awaitCloud(documents.getDocument(settings)).fields().value("appMode").toString(), "allowlist");
}

// The real authentication service: accounts on the Authentication emulator, their ID tokens
// checked by the Firestore emulator against the program's rules file.
class FirebaseAuthenticationTest : public FirebaseBackendsTest
{
protected:
    // Used for the accounts and for the documents clients alike, so that the ID tokens and the
    // documents belong to the same project.
    static constexpr auto projectId = "demo-quillbox";

    void SetUp() override
    {
        FirebaseBackendsTest::SetUp();
        // A skip in the base class only returns from the base SetUp, so this one has to stop by
        // itself.
        if (IsSkipped())
            return;
        const FirebaseEmulator *emulator = FirebaseEmulator::shared(FirebaseEmulator::Kind::Authentication);
        if (!emulator) {
            // The reason is printed for the first skipped test only. GTEST_SKIP returns from
            // SetUp, so the plain skip below is reached by the later ones.
            static bool told = false;
            if (!std::exchange(told, true))
                GTEST_SKIP() << "Authentication tests skipped: "
                             << FirebaseEmulator::reason(FirebaseEmulator::Kind::Authentication).toStdString();
            GTEST_SKIP();
        }
        // Set before the test body runs, as the accounts are made there.
        qputenv("FIREBASE_AUTH_EMULATOR_HOST", emulator->host().toUtf8());
    }

    static CloudOptions options()
    {
        return CloudOptions{QStringLiteral("demo-api-key"), QString::fromLatin1(projectId),
                            QStringLiteral("1:1:web:1")};
    }
    // Joins a documents client to an account: the client asks the callback for a token, and force
    // is handed on to the account. With nobody signed in, or the account object gone, there is no
    // token and requests go out as from a signed-out user.
    static std::unique_ptr<FirebaseCloudDocuments> documentsOf(FirebaseCloudAuth &account)
    {
        return std::make_unique<FirebaseCloudDocuments>(FirebaseCloudDocuments::Configuration{
            QString::fromLatin1(projectId),
            [account = QPointer<FirebaseCloudAuth>(&account)](bool force) -> QCoro::Task<std::optional<QString>> {
                if (!account || !account->currentUser())
                    co_return std::nullopt;
                // The account is used only up to this call. After the co_await the coroutine needs
                // just its local task, so the account may disappear while the token is being
                // fetched.
                auto token = account->idToken(*account->currentUser(), force);
                co_return co_await token;
            }});
    }
    // Runs a sign-in task to its end on the event loop. A CloudAuthError is recorded as a test
    // failure and a default-constructed T is returned, so the caller goes on and T needs a default
    // constructor.
    template<typename T>
    static T awaitAuth(QCoro::Task<T> task)
    {
        std::optional<T> value;
        // The lambda captures nothing and takes all it needs as parameters, since parameters are
        // kept in the coroutine's frame while captures are not.
        auto runner = [](QCoro::Task<T> task, std::optional<T> &value) -> QCoro::Task<> {
            try {
                value = co_await std::move(task);
            } catch (const CloudAuthError &error) {
                ADD_FAILURE() << "unexpected sign-in error: " << error.description().toStdString();
            }
        };
        QCoro::waitFor(runner(std::move(task), value));
        return value.value_or(T());
    }

    // Outlives the accounts made in a test body, so a second account object built on it starts as
    // the program would after a restart.
    test::MemoryKeychain keychain;
};

TEST_F(FirebaseAuthenticationTest, ASecondAccountCannotReachTheFirstsAreaAndSettingsAreReadOnly)
{
    // A keychain for each account, so that the second sign-in does not replace the first one's
    // stored session.
    test::MemoryKeychain otherKeychain;
    FirebaseCloudAuth first(options(), &keychain);
    FirebaseCloudAuth second(options(), &otherKeychain);
    const CloudUser owner = awaitAuth(first.signInAnonymously());
    ASSERT_FALSE(owner.uid().isEmpty());
    EXPECT_TRUE(owner.isAnonymous());
    // Derived from the owner's uid, so the two accounts differ and each new owner is paired with a
    // new second account.
    const QString intruderUid = QStringLiteral("intruder-") + owner.uid().left(8);
    ASSERT_EQ(awaitAuth(second.signInWithCustomToken(FirebaseEmulator::unsignedCustomToken(intruderUid))).user.uid(),
              intruderUid);
    const auto ownerDocuments = documentsOf(first);
    const auto intruderDocuments = documentsOf(second);

    const CloudDocumentReference word = library(owner.uid()).document("w1");
    const CloudDocumentReference settings = CloudDocuments::collection("settings").document("keys");
    test::awaitCloud(ownerDocuments->setMerge(word, {{"pkey", "private"}}));
    // The Firestore emulator accepts the token "owner" as an administrator and does not apply the
    // rules. That is how the settings document gets written, which the rules deny to signed-in
    // users.
    FirebaseCloudDocuments console(
        {QString::fromLatin1(projectId), [](bool) -> QCoro::Task<std::optional<QString>> { co_return "owner"; }});
    test::awaitCloud(console.setMerge(settings, {{"MSFT_API_KEY", "k"}}));
    FirebaseCloudDocuments signedOut(
        {QString::fromLatin1(projectId), [](bool) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }});

    struct Case {
        const char *name;
        CloudDocuments &client;
        std::function<QCoro::Task<>(CloudDocuments &)> operation;
        bool allowed;
    };
    // These helpers return closures that copy their arguments. The coroutines read those captures
    // from the closure, so it must outlive them; the cases array keeps it alive while each
    // operation is awaited.
    const auto read = [](CloudDocumentReference reference) {
        return [reference](CloudDocuments &client) -> QCoro::Task<> { co_await client.getDocument(reference); };
    };
    const auto write = [](CloudDocumentReference reference) {
        const CloudFields fields{{"pkey", "changed"}};
        return [reference, fields](CloudDocuments &client) -> QCoro::Task<> {
            co_await client.setMerge(reference, fields);
        };
    };
    const auto list = [](CloudQuery query) {
        return [query](CloudDocuments &client) -> QCoro::Task<> { co_await client.getDocuments(query); };
    };
    // Allowed operations of the second account stand among its refused ones. They show that its
    // token is accepted and that the refusals come from whose area is touched.
    const Case cases[] = {
        {"owner reads own word", *ownerDocuments, read(word), true},
        {"intruder reads the word", *intruderDocuments, read(word), false},
        {"intruder lists the library", *intruderDocuments, list(library(owner.uid())), false},
        {"intruder queries the library", *intruderDocuments, list(library(owner.uid()).whereEqualTo("pkey", "private")),
         false},
        {"intruder writes the word", *intruderDocuments, write(word), false},
        {"intruder writes own area", *intruderDocuments, write(library(intruderUid).document("w1")), true},
        {"signed-in user reads settings", *intruderDocuments, read(settings), true},
        {"signed-in user writes settings", *ownerDocuments, write(settings), false},
        {"nobody signed in reads settings", signedOut, read(settings), false},
        {"nobody signed in reads the word", signedOut, read(word), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CloudDocumentsError> error = test::awaitCloudError(c.operation(c.client));
        EXPECT_EQ(!error, c.allowed) << (error ? error->description().toStdString() : "");
        // A refusal must come from the rules. Without the check on the code, a lost connection
        // would pass as a denied operation.
        if (error) {
            EXPECT_EQ(error->code(), CloudDocumentsError::Code::PermissionDenied);
        }
    }
    // The refused write would have stored "changed", so the old value shows that it had no effect.
    EXPECT_EQ(test::awaitCloud(ownerDocuments->getDocument(word)).fields().value("pkey"), CloudValue("private"));
}

TEST_F(FirebaseAuthenticationTest, TheSessionOutlivesARestartAndEndsWithSignOutOrDeletion)
{
    // Taken from the clock so that the account is new on each run, even if the emulator still
    // holds accounts from an earlier one. The isNewUser check depends on it.
    const QString uid = QStringLiteral("custom-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    {
        FirebaseCloudAuth auth(options(), &keychain);
        QList<std::optional<QString>> states;
        auth.addStateListener([&](CloudAuth &, const std::optional<CloudUser> &user) {
            states.append(user ? std::optional(user->uid()) : std::nullopt);
        });
        const CloudAuth::SignInResult first
            = awaitAuth(auth.signInWithCustomToken(FirebaseEmulator::unsignedCustomToken(uid)));
        EXPECT_TRUE(first.isNewUser);
        EXPECT_FALSE(first.user.isAnonymous());
        EXPECT_FALSE(awaitAuth(auth.signInWithCustomToken(FirebaseEmulator::unsignedCustomToken(uid))).isNewUser);
        // The three states are no user at first, then the uid once for each of the two sign-ins.
        ASSERT_TRUE(test::spinUntil([&] { return states.size() == 3; }));
        EXPECT_EQ(states.first(), std::nullopt);
        EXPECT_EQ(states.last(), uid);
        const std::optional<QString> badToken
            = test::awaitAuthFailure(auth.signInWithCustomToken(QStringLiteral("not-a-token")));
        ASSERT_TRUE(badToken);
        // A failed sign-in leaves the current user signed in.
        EXPECT_EQ(auth.currentUser()->uid(), uid);
    }
    // Only the keychain knows the session, and the refresh token in it is not in the clear elsewhere.
    ASSERT_EQ(keychain.items().size(), 1);
    EXPECT_EQ(keychain.items().first().first.service, QString::fromLatin1(FirebaseCloudAuth::keychainService));

    FirebaseCloudAuth restarted(options(), &keychain);
    // The user is there as soon as the object is built, read from the keychain without a sign-in.
    ASSERT_TRUE(restarted.currentUser());
    EXPECT_EQ(restarted.currentUser()->uid(), uid);
    // Two callers at once share one refresh.
    auto firstCaller = restarted.idToken(*restarted.currentUser(), false);
    // Both calls are made before either is awaited, so they overlap. Awaiting the first before
    // making the second would test only a cached token.
    auto secondCaller = restarted.idToken(*restarted.currentUser(), false);
    const QString token = awaitAuth(std::move(firstCaller));
    EXPECT_EQ(awaitAuth(std::move(secondCaller)), token);
    const std::unique_ptr<FirebaseCloudDocuments> client = documentsOf(restarted);
    test::awaitCloud(client->setMerge(library(uid).document("w"), {{"pkey", "p"}}));
    EXPECT_EQ(awaitAuth(restarted.reloadCurrentUser()).uid(), uid);

    // Copied now because deleting the account empties the keychain. It is put back below to
    // imitate a device that still holds the session of a deleted account.
    const QByteArray session = keychain.items().first().second;
    test::awaitCloud(restarted.deleteCurrentUser());
    EXPECT_FALSE(restarted.currentUser());
    EXPECT_TRUE(keychain.items().isEmpty());

    // The deleted account's refresh token gives no more ID tokens, and the stale session ends.
    keychain.write({QString::fromLatin1(FirebaseCloudAuth::keychainService), QString(),
                    QStringLiteral("session.") + QString::fromLatin1(projectId)},
                   session);
    FirebaseCloudAuth stale(options(), &keychain);
    // The stored session is taken up without asking the service, so the deleted account still
    // appears signed in. The refusal comes with the first request for an ID token, and that ends
    // the session.
    ASSERT_TRUE(stale.currentUser());
    const std::optional<QString> ended = test::awaitAuthFailure(stale.idToken(*stale.currentUser(), false));
    ASSERT_TRUE(ended);
    EXPECT_FALSE(stale.currentUser());

    FirebaseCloudAuth anonymous(options(), &keychain);
    awaitAuth(anonymous.signInAnonymously());
    // Signing out takes effect at once: the user and the stored session are checked without any
    // waiting.
    anonymous.signOut();
    EXPECT_FALSE(anonymous.currentUser());
    EXPECT_TRUE(keychain.items().isEmpty());
}

} // namespace
