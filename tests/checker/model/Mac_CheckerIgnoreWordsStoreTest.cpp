/*
 * Runs the per-account ignore list against each backend that cloudBackendsOfThisBinary() yields.
 * Tests seed documents or call add and remove, then spin until the listener's answer shows in
 * words() or in the count of changed signals. That wait has to come before checks on listed
 * content, because answers arrive asynchronously. The faults object records calls, and
 * clearCalls() marks where the stretch under test begins.
 */
#include "CheckerStoreFixture.h"

#include "Quillbox/checker/model/CheckerTextFolding.h"
#include "Quillbox/checker/model/Mac_CheckerIgnoreWordsStore.h"

using namespace quillbox;

namespace {

class CheckerIgnoreWordsStoreTest : public test::CheckerStoreFixture
{
protected:
    // The connection is made after construction, so a signal sent from the constructor would not
    // be counted. The lambda keeps the raw pointer, so the counter must outlive the store: declare
    // it first.
    std::unique_ptr<Mac_CheckerIgnoreWordsStore> makeStore(int *changes = nullptr)
    {
        auto store = std::make_unique<Mac_CheckerIgnoreWordsStore>(auth, faults);
        if (changes)
            QObject::connect(store.get(), &Mac_CheckerIgnoreWordsStore::changed, [changes] { ++*changes; });
        return store;
    }
    static CloudCollectionReference words(const QString &uid = QStringLiteral("alice"))
    {
        return Mac_CheckerIgnoreWordsStore::wordsCollection(uid);
    }
    // The word is a CloudValue rather than a string so that a test can also plant an empty text or
    // a number. With no seconds, createdAt is left out of the document altogether.
    void placeWord(const QString &id, const CloudValue &word, std::optional<qint64> seconds,
                   const QString &uid = QStringLiteral("alice"))
    {
        CloudFields fields{{"word", word}};
        if (seconds)
            fields.insert(QStringLiteral("createdAt"), CloudTimestamp(*seconds, 0));
        place(words(uid).document(id), fields);
    }
};

TEST_P(CheckerIgnoreWordsStoreTest, AWordTravelsToASecondStoreFoldedAndOnlyOnce)
{
    const auto first = makeStore();
    const auto second = makeStore();
    ASSERT_TRUE(test::spinUntil([&] { return faults.callCount(Op::AddListener) == 2; }));
    first->add(QStringLiteral("  Colour\n"));
    ASSERT_TRUE(test::spinUntil([&] { return second->words() == QStringList{"colour"}; }));
    ASSERT_TRUE(test::spinUntil([&] { return first->words() == QStringList{"colour"}; }));
    const QList<CloudDocumentSnapshot> stored = readAll(words());
    ASSERT_EQ(stored.size(), 1);
    // 36 is the length of a UUID written with hyphens and without braces.
    EXPECT_EQ(stored.first().documentId().size(), 36);
    EXPECT_EQ(stored.first().fields().value("createdAt").type(), CloudValue::Type::Timestamp);

    // This relies on the first store already listing "colour", which the wait above ensures; the
    // capitals fold to the same word, so no call goes out.
    faults.clearCalls();
    first->add(QStringLiteral("COLOUR"));
    EXPECT_TRUE(faults.calls().isEmpty());

    second->remove(QStringLiteral(" Colour "));
    ASSERT_TRUE(test::spinUntil([&] { return first->words().isEmpty(); }));
}

TEST_P(CheckerIgnoreWordsStoreTest, AdditionsWithinTheLimitsOnly)
{
    int changes = 0;
    const auto store = makeStore(&changes);
    ASSERT_TRUE(test::spinUntil([&] { return changes == 1; }));
    // One flag is two code points, each a surrogate pair, so it is one visible character but four
    // UTF-16 units. 64 flags make 256 units and are still accepted, which shows that the limit
    // does not count QString::size().
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
    struct Case {
        const char *name;
        QString text;
        bool written;
    };
    const Case cases[] = {
        {"blanks only", QStringLiteral(" \n "), false},
        {"65 characters", QString(65, u'a'), false},
        {"64 characters", QString(64, u'b'), true},
        {"64 characters of two code units and more each", flag.repeated(64), true},
        {"65 of those", flag.repeated(65), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        faults.clearCalls();
        store->add(c.text);
        // The count is read without spinning, so add() has to issue its write before it returns.
        EXPECT_EQ(faults.callCount(Op::SetMergeWithoutWaiting), c.written ? 1 : 0);
    }

    // The two words accepted above plus these 498 make 500, the size at which canAdd() turns
    // false. The batch goes straight to the documents, not through add().
    CloudWriteBatch batch;
    for (int i = 0; i < 498; ++i)
        batch.setMerge(words().document(QStringLiteral("w%1").arg(i)), {{"word", QStringLiteral("word%1").arg(i)}});
    test::awaitCloud(documents.commit(batch));
    ASSERT_TRUE(test::spinUntil([&] { return store->words().size() == 500; }));
    EXPECT_FALSE(store->canAdd());
    faults.clearCalls();
    store->add(QStringLiteral("another"));
    EXPECT_TRUE(faults.calls().isEmpty());

    signOut();
    EXPECT_FALSE(store->canAdd());
    EXPECT_TRUE(store->words().isEmpty());
}

TEST_P(CheckerIgnoreWordsStoreTest, DocumentsAreListedByDateAndCapitalisedWordsStillMatch)
{
    // The id prefixes run in a different order from the dates, so a list sorted by document id
    // would fail the check below.
    placeWord(QStringLiteral("d-new"), "newest", 1'700'000'000);
    placeWord(QStringLiteral("c-old"), "oldest", 1'600'000'000);
    placeWord(QStringLiteral("b-pending"), "pending", std::nullopt);
    placeWord(QStringLiteral("a-twice"), "twice", 1'650'000'000);
    placeWord(QStringLiteral("e-twice"), "Twice", 1'650'000'001);
    placeWord(QStringLiteral("f-empty"), "", 1);
    placeWord(QStringLiteral("g-number"), 7, 1);
    // Written elsewhere, in capitals.
    placeWord(QStringLiteral("h-capital"), " Hello ", 1'680'000'000);
    int changes = 0;
    const auto store = makeStore(&changes);
    ASSERT_TRUE(test::spinUntil([&] { return changes == 1; }));
    // The undated word comes first, then the dates ascend from 1.6 to 1.7 billion seconds. The
    // empty text and the number are dropped, " Hello " is listed folded, and the two spellings of
    // "twice" both stay.
    EXPECT_EQ(store->words(), (QStringList{"pending", "oldest", "twice", "twice", "hello", "newest"}));
    EXPECT_TRUE(store->words().contains(checkerFoldedText(QStringLiteral("HELLO"))));

    faults.clearCalls();
    // Only two of these four calls write: "hello" is already listed and "unknown" matches nothing.
    // Removing "twice" deletes just the older a-twice, so e-twice keeps the word listed and six
    // entries become four.
    store->add(QStringLiteral("hello"));
    store->remove(QStringLiteral("HELLO"));
    store->remove(QStringLiteral("twice"));
    store->remove(QStringLiteral("unknown"));
    EXPECT_EQ(writesBelow(QStringLiteral("users/")),
              (QStringList{"users/alice/checkerIgnoreWords/h-capital", "users/alice/checkerIgnoreWords/a-twice"}));
    ASSERT_TRUE(test::spinUntil([&] { return store->words().size() == 4; }));
    EXPECT_EQ(store->words(), (QStringList{"pending", "oldest", "twice", "newest"}));
}

TEST_P(CheckerIgnoreWordsStoreTest, NothingOfOneAccountReachesTheNext)
{
    placeWord(QStringLiteral("alice-word"), "gonna", 1);
    int changes = 0;
    const auto store = makeStore(&changes);
    ASSERT_TRUE(test::spinUntil([&] { return store->words() == QStringList{"gonna"}; }));

    // No spinning here: the switch itself must empty the list and signal once, before any answer
    // for bob.
    changes = 0;
    signIn(QStringLiteral("bob"));
    EXPECT_TRUE(store->words().isEmpty());
    EXPECT_EQ(changes, 1);
    // bob's first answer has not come: his own addition of the word is not refused as alice's.
    faults.clearCalls();
    store->add(QStringLiteral("gonna"));
    EXPECT_EQ(writesBelow(QStringLiteral("users/bob/checkerIgnoreWords/")).size(), 1);
    ASSERT_TRUE(test::spinUntil([&] { return store->words() == QStringList{"gonna"}; }));
    EXPECT_EQ(readAll(words(QStringLiteral("bob"))).size(), 1);

    changes = 0;
    signOut();
    EXPECT_TRUE(store->words().isEmpty());
    EXPECT_FALSE(store->isSignedIn());
    EXPECT_EQ(changes, 1);
}

TEST_P(CheckerIgnoreWordsStoreTest, AListenerErrorEmptiesTheList)
{
    placeWord(QStringLiteral("w"), "gonna", 1);
    // Armed before the store exists so that its first listener is the one to fail. As a word is
    // stored, the empty list comes from the error, and changed is still emitted.
    faults.failNext(Op::AddListener);
    int changes = 0;
    const auto store = makeStore(&changes);
    ASSERT_TRUE(test::spinUntil([&] { return changes == 1; }));
    EXPECT_TRUE(store->words().isEmpty());
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, CheckerIgnoreWordsStoreTest, ::testing::ValuesIn(test::cloudBackendsOfThisBinary()),
                         test::cloudBackendName);
