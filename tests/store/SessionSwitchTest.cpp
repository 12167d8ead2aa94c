/*
 * Runs the session switch from end to end: a change of user in the embedded authentication reaches
 * SessionService::handleAuthStateChange, which syncs the account's cloud data into the real local
 * store. The tests then compare the account id kept in the user defaults and the rows in the store
 * with what the event should leave behind. Reads pass through a wrapper that can hold back one
 * reply, so an account change can be placed in the middle of a sync. Because the sync starts on
 * the event loop after the sign-in has returned, a test has to call settle, or spin by itself,
 * before it looks at the result.
 */
#include "Quillbox/store/SessionService.h"

#include "Quillbox/platform/cloud/EmbeddedCloudAuth.h"
#include "Quillbox/platform/cloud/EmbeddedCloudDocuments.h"
#include "Quillbox/platform/concurrency/SleepAwaiter.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/platform/persistence/StoreContext.h"
#include "Quillbox/store/AuthenticationViewModel.h"
#include "Quillbox/store/CloudRecentWord.h"
#include "Quillbox/store/CoreDataController.h"
#include "Quillbox/store/RecentWord.h"
#include "Quillbox/store/TranslationActivity.h"
#include "Quillbox/store/Word.h"
#include "support/ManualClock.h"
#include "support/MemoryKeychain.h"
#include "support/RecordingErrorReporter.h"
#include "support/SpinUntil.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

// A database whose answer to one chosen collection read arrives late: the database has read it
// (under the access rule of that moment), the reply is still on its way.
class SlowReplyCloudDocuments : public CloudDocuments
{
public:
    // Takes the place of the shared database, so the program's reads and writes come through here.
    // The wrapped database is held by reference and must outlive this object.
    explicit SlowReplyCloudDocuments(CloudDocuments &inner)
        : m_inner(inner)
    {
        setShared(this);
    }
    ~SlowReplyCloudDocuments() override { setShared(nullptr); }

    // Arms a single hold. The suffix is compared with the end of the collection path, so
    // "alice/library" matches users/alice/library but not the library of bob.
    void holdNextReply(const QString &collectionSuffix, std::chrono::milliseconds delay)
    {
        m_suffix = collectionSuffix;
        m_delay = delay;
    }
    bool isHolding() const { return m_holding; }

protected:
    // Passed straight on, like the writes and listeners below; holding back applies to collection
    // reads alone.
    QCoro::Task<CloudDocumentSnapshot> readDocument(CloudDocumentReference reference) override
    {
        co_return co_await m_inner.getDocument(std::move(reference));
    }
    QCoro::Task<CloudQuerySnapshot> readDocuments(CloudQuery query) override
    {
        // Decided before the query is moved into the inner call, after which its path can no
        // longer be relied on.
        const bool held = !m_suffix.isEmpty() && query.collectionPath().endsWith(m_suffix);
        if (held)
            m_suffix.clear();
        // The real read is finished before the delay begins, so the snapshot holds what the user
        // of that moment could read, even if the account changes during the wait.
        CloudQuerySnapshot snapshot = co_await m_inner.getDocuments(std::move(query));
        if (held) {
            // Raised only once the read is done, so a test that sees it knows the data has been
            // fetched but not yet delivered.
            m_holding = true;
            co_await sleep(m_delay);
            m_holding = false;
        }
        co_return snapshot;
    }
    QCoro::Task<> writeMerge(CloudDocumentReference reference, CloudFields fields) override
    {
        co_await m_inner.setMerge(std::move(reference), std::move(fields));
    }
    void writeMergeWithoutWaiting(CloudDocumentReference reference, CloudFields fields) override
    {
        m_inner.setMergeWithoutWaiting(std::move(reference), std::move(fields));
    }
    QCoro::Task<> removeDocument(CloudDocumentReference reference) override
    {
        co_await m_inner.deleteDocument(std::move(reference));
    }
    void removeDocumentWithoutWaiting(CloudDocumentReference reference) override
    {
        m_inner.deleteDocumentWithoutWaiting(std::move(reference));
    }
    QCoro::Task<> commitBatch(CloudWriteBatch batch) override { co_await m_inner.commit(std::move(batch)); }
    CloudListenerRegistration listenToDocument(CloudDocumentReference reference, DocumentListener listener) override
    {
        return m_inner.addDocumentListener(std::move(reference), std::move(listener));
    }
    CloudListenerRegistration listenToQuery(CloudQuery query, QueryListener listener) override
    {
        return m_inner.addQueryListener(std::move(query), std::move(listener));
    }

private:
    CloudDocuments &m_inner;
    QString m_suffix;
    std::chrono::milliseconds m_delay{0};
    bool m_holding = false;
};

// The position in this list gives each account its day and its ids, so the order is part of the
// test data.
const QStringList accounts{QStringLiteral("alice"), QStringLiteral("bob")};
// A local counter no pull writes or deletes: it survives every pull and no wipe.
const QString markerDay = QStringLiteral("1999-12-31");

// Gives each account a day of its own, by which its counter is recognised later: alice is at index
// 0 and gets 2024-01-01, bob gets 2024-01-02.
QString dayOf(const QString &uid)
{
    return QStringLiteral("2024-01-%1").arg(accounts.indexOf(uid) + 1, 2, 10, QChar(u'0'));
}

// Builds a fixed id from the kind and the account: kind 1 for alice is
// 00000001-0000-4000-8000-000000000001. The kind must be a single digit, or the first group grows
// too long to be parsed. Going through Record::uuidText gives the spelling that records use.
QString uuidFor(const QString &uid, int kind)
{
    return Record::uuidText(QUuid::fromString(
        QStringLiteral("0000000%1-0000-4000-8000-%2").arg(kind).arg(accounts.indexOf(uid) + 1, 12, 10, QChar(u'0'))));
}

// The embedded authentication and document backends over this test's files, the real local store,
// and the authentication-state listener the app shell registers once per process.
class SessionSwitchTest : public ::testing::Test
{
protected:
    // Launches before seeding, while no user is remembered, so the first sync finds nobody signed
    // in and the store stays empty.
    SessionSwitchTest()
    {
        launch();
        for (const QString &uid : accounts)
            seedAccount(uid);
    }
    // Runs before the members are destroyed, so the shared pointer is cleared while the backend it
    // names still exists.
    ~SessionSwitchTest() override { CloudAuth::setShared(nullptr); }

    // A start of the program: the backend reads the remembered user, the listener reports it.
    void launch()
    {
        // The file and the keychain are the same at each launch, which is how a second launch
        // finds the user of the first.
        auth = std::make_unique<EmbeddedCloudAuth>(test::TestEnvironment::root() + QStringLiteral("/auth.sqlite"),
                                                   &keychain);
        CloudAuth::setShared(auth.get());
        // A new backend starts without listeners, so the registration is repeated at each launch.
        auth->addStateListener(&SessionService::handleAuthStateChange);
        settle();
    }

    // One library word, one recent word and one counter in the account's cloud area, whose layout
    // is current (no legacy data to read).
    void seedAccount(const QString &uid)
    {
        const CloudDocumentReference user = CloudDocuments::collection(QStringLiteral("users")).document(uid);
        const CloudFields versions{{"dataSchemaVersion", 2}, {"librarySchemaVersion", 2}, {"historySchemaVersion", 2}};
        // Written as administrator because neither account is signed in while the data is laid
        // out.
        QCoro::waitFor(documents.setMergeAsAdministrator(user, versions));
        const QString wordId = uuidFor(uid, 1);
        const CloudFields word{
            {"id", wordId},
            {"pkey", QStringLiteral("en#%1 word#de#%1 Wort").arg(uid)},
            {"sourceCode", "en"},
            {"sourceWord", uid + QStringLiteral(" word")},
            {"targetCode", "de"},
            {"targetWord", uid + QStringLiteral(" Wort")},
            {"createdAt", CloudTimestamp(1'600'000'000, 0)},
        };
        QCoro::waitFor(
            documents.setMergeAsAdministrator(user.collection(QStringLiteral("library")).document(wordId), word));
        // Filled as a typed record and turned into fields by toFields, so the stored layout
        // follows the program's own.
        CloudRecentWord recent;
        recent.id = QUuid::fromString(uuidFor(uid, 2));
        recent.createdAt = QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC);
        recent.sourceCode = QStringLiteral("en");
        recent.sourceWord = uid + QStringLiteral(" recent");
        recent.targetCode = QStringLiteral("de");
        recent.targetWord = uid + QStringLiteral(" kürzlich");
        const CloudFields recentFields = recent.toFields();
        QCoro::waitFor(documents.setMergeAsAdministrator(
            user.collection(QStringLiteral("history")).document(uuidFor(uid, 2)), recentFields));
        // The document id joins day and hour, as in 2024-01-01_9 for alice.
        const CloudFields counter{{"dayKey", dayOf(uid)}, {"hour", 9}, {"count", 3}};
        QCoro::waitFor(documents.setMergeAsAdministrator(
            user.collection(QStringLiteral("translationActivity")).document(dayOf(uid) + QStringLiteral("_9")),
            counter));
    }

    void signIn(const QString &uid)
    {
        const QString token = auth->issueCustomToken(uid, 10min, uid + QStringLiteral("@example.com"));
        // Waits for the sign-in alone; the sync it sets off is left to settle.
        ASSERT_TRUE(QCoro::waitFor(SessionService::signInWithCustomToken(token)));
        settle();
    }

    // Lets the listener's session switch start, then waits for its sync.
    static void settle()
    {
        // Without these turns of the event loop the wait below could see that no sync is running
        // before the switch has even begun, and return too early.
        test::spinOnce();
        test::spinOnce();
        ASSERT_TRUE(test::spinUntil([] { return !SessionService::isCloudSyncRunning(); }));
    }

    static StoreContext &store() { return CoreDataController::viewContext(); }

    static void addMarker()
    {
        TranslationActivity marker;
        store().insert(marker);
        marker.dayKey = markerDay;
        marker.count = 1;
        store().update(marker);
        // save() returns an error if there is one, so an empty result means success.
        ASSERT_FALSE(store().save());
    }

    // Empties the words behind the session's back, so that they can come back only through a new
    // pull.
    static void removeLocalWords()
    {
        for (const Word &word : store().fetch<Word>(FetchRequest()).objects)
            store().remove(word);
        ASSERT_FALSE(store().save());
    }

    // What the local store holds, by kind and account: "counter alice, marker, recent alice, word alice".
    static std::string localData()
    {
        QStringList data;
        // The seeded words begin with the account's name, and section() cuts out that first word:
        // "alice word" gives "word alice".
        for (const Word &word : store().fetch<Word>(FetchRequest()).objects)
            data.append(QStringLiteral("word ") + word.sourceWord.value_or(QString()).section(u' ', 0, 0));
        for (const RecentWord &recent : store().fetch<RecentWord>(FetchRequest()).objects)
            data.append(QStringLiteral("recent ") + recent.sourceWord.value_or(QString()).section(u' ', 0, 0));
        // Counters carry no account name, so the day tells whose they are.
        for (const TranslationActivity &counter : store().fetch<TranslationActivity>(FetchRequest()).objects) {
            const QString day = counter.dayKey.value_or(QString());
            if (day == markerDay)
                data.append(QStringLiteral("marker"));
            for (const QString &uid : accounts) {
                if (day == dayOf(uid))
                    data.append(QStringLiteral("counter ") + uid);
            }
        }
        // Sorted because the fetches ask for no order; dataOf sorts as well, so the two texts can
        // be compared directly.
        data.sort();
        return data.join(QStringLiteral(", ")).toStdString();
    }

    // Builds the expected text in the form of localData. An empty uid stands for no account, so
    // with no marker the result is empty text.
    static std::string dataOf(const QString &uid, bool marker)
    {
        QStringList data;
        if (!uid.isEmpty())
            data = {QStringLiteral("counter ") + uid, QStringLiteral("recent ") + uid, QStringLiteral("word ") + uid};
        if (marker)
            data.append(QStringLiteral("marker"));
        data.sort();
        return data.join(QStringLiteral(", ")).toStdString();
    }

    // Nothing stored and an empty id are different results: the first holds before any sign-in,
    // the second after a sign-out.
    static std::optional<QString> storedUid()
    {
        return UserDefaults::appGroupDefaults().string(QString::fromLatin1(SessionService::lastActiveUidKey));
    }

    // The order matters for destruction, which runs from the bottom up: the authentication goes
    // before the keychain it points to, and the wrapper before the database it refers to.
    test::ManualClock clock;
    test::MemoryKeychain keychain;
    test::RecordingErrorReporter reporter;
    EmbeddedCloudDocuments documents{test::TestEnvironment::root() + QStringLiteral("/documents.sqlite")};
    SlowReplyCloudDocuments replies{documents};
    std::unique_ptr<EmbeddedCloudAuth> auth;
};

} // namespace

TEST_F(SessionSwitchTest, TheStoredAccountFollowsSignInsRestartsSwitchesAndSignOuts)
{
    struct Step {
        const char *name;
        std::function<void()> event;
        // "*" stands for the id of the user signed in after the event.
        QString stored;
        bool wiped;
        QString dataOf;
    };
    // Each step starts from the state the one before left, so they cannot be reordered. The store
    // is wiped when a different account replaces a stored one and on sign-out, but not when the
    // same account returns or when no id, or an empty one, was stored.
    const Step steps[] = {
        {"first, anonymous sign-in",
         [&] {
             QCoro::waitFor(auth->signInAnonymously());
             settle();
         },
         "*", false, ""},
        {"web sign-in after the anonymous account", [&] { signIn("alice"); }, "alice", true, "alice"},
        {"restart with the same user",
         [&] {
             // With the words gone, finding alice's word afterwards proves that the restart pulled
             // again.
             removeLocalWords();
             launch();
         },
         "alice", false, "alice"},
        {"repeated sign-in", [&] { signIn("alice"); }, "alice", false, "alice"},
        {"switch to another account", [&] { signIn("bob"); }, "bob", true, "bob"},
        {"sign-out",
         [&] {
             AuthenticationViewModel viewModel;
             viewModel.signOut();
             settle();
         },
         "", true, ""},
        {"sign-in with the same account again", [&] { signIn("bob"); }, "bob", false, "bob"},
        {"the service reports no user without the sign-out",
         [&] {
             // Bypasses the view model, so this is a loss of the user and not a sign-out: the
             // stored id and the data stay.
             auth->signOut();
             settle();
         },
         "bob", false, "bob"},
    };
    ASSERT_FALSE(storedUid());
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // A wipe removes the marker, so it is put back before the next event; whether it is still
        // there afterwards tells if that event wiped the store.
        if (localData().find("marker") == std::string::npos)
            addMarker();
        step.event();
        const QString expectedUid = step.stored == "*" ? auth->currentUser().value_or(CloudUser()).uid() : step.stored;
        EXPECT_EQ(storedUid(), std::optional(expectedUid));
        EXPECT_EQ(localData(), dataOf(step.dataOf, !step.wiped));
    }
    EXPECT_TRUE(reporter.reports().isEmpty()) << reporter.reports().value(0).message.toStdString();
}

TEST_F(SessionSwitchTest, AnAccountChangeDuringASyncDropsWhatItPulledAndPullsTheAccountNowStored)
{
    struct Case {
        const char *name;
        std::function<void()> change;
        QString stored;
    };
    const Case cases[] = {
        {"switch to another account",
         [&] {
             // Signs in directly, because the signIn helper would wait for a sync that cannot end
             // while the reply is held.
             const QString token = auth->issueCustomToken("bob", 10min);
             ASSERT_TRUE(QCoro::waitFor(SessionService::signInWithCustomToken(token)));
         },
         "bob"},
        {"sign-out", [&] { AuthenticationViewModel().signOut(); }, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Brings both cases to the same start; after the first one, bob's data would otherwise
        // still be in the store.
        AuthenticationViewModel().signOut();
        settle();
        ASSERT_EQ(localData(), "");

        // Alice's library arrives only after the account has changed.
        replies.holdNextReply(QStringLiteral("alice/library"), 1s);
        const QString token = auth->issueCustomToken("alice", 10min);
        ASSERT_TRUE(QCoro::waitFor(SessionService::signInWithCustomToken(token)));
        // From here on alice's library has been read but not handed over, which is the moment the
        // account has to change.
        ASSERT_TRUE(test::spinUntil([&] { return replies.isHolding(); }));
        ASSERT_TRUE(SessionService::isCloudSyncRunning());
        c.change();
        // Lets the listener notice the change while the old sync is still waiting.
        test::spinOnce();
        test::spinOnce();
        EXPECT_TRUE(SessionService::isCloudSyncRunning());

        // Releases the held reply, which the old sync now has to drop.
        clock.advance(1s);
        ASSERT_TRUE(test::spinUntil([] { return !SessionService::isCloudSyncRunning(); }));
        EXPECT_EQ(storedUid(), std::optional(c.stored));
        // Alice's rows must be missing in both cases: after the switch the store holds bob's data
        // alone, after the sign-out nothing.
        EXPECT_EQ(localData(), dataOf(c.stored, false));
    }
}
