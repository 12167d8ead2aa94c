/*
 * Checks how words are pushed to, deleted from and fetched out of the cloud collections, and how
 * the sync status follows that work. The push and delete calls return while their cloud work is
 * still running, so a case waits for the shared status to go idle before it reads documents,
 * reports or call counts. Faults and delays are queued in advance and are used up by the calls
 * that follow, so they have to be set before the operation they are meant for. The fetch and
 * schema version calls are awaited directly instead. Status and signed-in account are shared state
 * that a case may change midway.
 */
#include "LibraryCloudFixture.h"

#include "Quillbox/store/CloudSchemaVersions.h"
#include "support/ManualClock.h"

using namespace quillbox;
using quillbox::test::FaultInjectingCloudDocuments;
using Op = FaultInjectingCloudDocuments::Operation;
using Kind = WordCloudSyncState::Case;
using quillbox::test::awaitCloud;

namespace {

// Runs on each backend of the binary.
class WordCloudRepositoryTest : public ::testing::WithParamInterface<test::CloudBackendKind>,
                                public test::LibraryCloudFixture
{
protected:
    // GetParam() can be used this early because the framework sets the parameter before it
    // constructs the test object.
    WordCloudRepositoryTest()
        : LibraryCloudFixture(GetParam())
    {
    }

    // The default id is evaluated anew on each call, so two words made from the same source still
    // differ in id. Passing std::nullopt gives a word without one. For "hello" the key becomes
    // "en#hello#de#HELLO".
    static CloudWord cloudWord(const QString &source, std::optional<QUuid> id = QUuid::createUuid())
    {
        CloudWord word;
        word.id = id;
        word.sourceCode = QStringLiteral("en");
        word.sourceWord = source;
        word.targetCode = QStringLiteral("de");
        word.targetWord = source.toUpper();
        word.pkey = QStringLiteral("en#%1#de#%2").arg(source, source.toUpper());
        return word;
    }
};

// The rows are one continuous history, not separate cases: a single status object goes through
// them in order, so moving or removing a row changes what the later ones must expect.
TEST(WordCloudSyncStatusTest, TransitionsMoveCountAndState)
{
    test::ManualClock clock;
    WordCloudSyncStatus status;
    // Read once and compared for equality in the synced rows, which holds only while the manual
    // clock stands still.
    const QDateTime now = clock.now();
    struct Step {
        const char *name;
        std::function<void(WordCloudSyncStatus &)> apply;
        WordCloudSyncState state;
        int count;
        const char *displayText;
    };
    // The count goes 1, 2, 3 and then 2, 1, 0. A failure shows at once and stays visible while
    // other operations run; the finish that brings the count to 0 replaces it with synced. An
    // extra finish must not take the count below 0.
    const Step steps[] = {
        {"start", [](auto &) {}, WordCloudSyncState::idle(), 0, "Not synced"},
        {"first begins", [](auto &s) { s.beginOperation(); }, WordCloudSyncState::syncing(), 1, "Syncing"},
        {"second begins", [](auto &s) { s.beginOperation(); }, WordCloudSyncState::syncing(), 2, "Syncing"},
        {"third begins", [](auto &s) { s.beginOperation(); }, WordCloudSyncState::syncing(), 3, "Syncing"},
        {"first fails at once", [](auto &s) { s.failOperation("offline"); }, WordCloudSyncState::failed("offline"), 2,
         "Sync failed"},
        {"second finishes, one runs", [](auto &s) { s.finishOperation(); }, WordCloudSyncState::failed("offline"), 1,
         "Sync failed"},
        {"third finishes", [](auto &s) { s.finishOperation(); }, WordCloudSyncState::synced(now), 0, "Synced"},
        {"a finish at zero stays at zero", [](auto &s) { s.finishOperation(); }, WordCloudSyncState::synced(now), 0,
         "Synced"},
        {"begins again", [](auto &s) { s.beginOperation(); }, WordCloudSyncState::syncing(), 1, "Syncing"},
        {"unavailable clears the count", [](auto &s) { s.markUnavailable(); }, WordCloudSyncState::unavailable(), 0,
         "Not synced"},
        {"a late finish still reads synced", [](auto &s) { s.finishOperation(); }, WordCloudSyncState::synced(now), 0,
         "Synced"},
        {"a failure with nothing counted", [](auto &s) { s.failOperation("denied"); },
         WordCloudSyncState::failed("denied"), 0, "Sync failed"},
    };
    for (const Step &step : steps) {
        // All rows share the same expectations, so the row's name is what tells a failure message
        // apart.
        SCOPED_TRACE(step.name);
        step.apply(status);
        EXPECT_EQ(status.state(), step.state);
        EXPECT_EQ(status.activeOperations(), step.count);
        EXPECT_EQ(status.state().displayText(), step.displayText);
    }
    // The time and the message take part in the comparison. Without that, the table's equality
    // checks would accept a wrong time or a wrong error text.
    EXPECT_NE(WordCloudSyncState::synced(now), WordCloudSyncState::synced(now.addSecs(1)));
    EXPECT_NE(WordCloudSyncState::failed("a"), WordCloudSyncState::failed("b"));
}

// All three sends are counted, the first drops out with a failure while two still run, and the
// last one to finish turns the state to synced.
TEST_P(WordCloudRepositoryTest, ThreeSendsWhoseFirstFailsEndSyncedAndTheFailureIsShownMeanwhile)
{
    QList<WordCloudSyncState> shown;
    // The receiver ends the connection with the test; the status outlives it.
    const QObject receiver;
    // The slot writes to a local list by reference. The receiver is declared after that list, so
    // it is destroyed first and the connection is gone before the list is.
    QObject::connect(&WordCloudSyncStatus::shared(), &WordCloudSyncStatus::stateChanged, &receiver,
                     [&] { shown.append(WordCloudSyncStatus::shared().state()); });
    faults.failNext(Op::SetMerge);
    // The first write fails while the other two are still reading: their look-ups wait for the
    // clock, whichever order the backend answers in.
    test::ManualClock clock;
    // The zero delay takes the place of the first look-up in the queue, so that the two delays of
    // one second fall to "two" and "three".
    faults.delayNext(Op::GetDocuments, std::chrono::milliseconds(0));
    faults.delayNext(Op::GetDocuments, std::chrono::seconds(1));
    faults.delayNext(Op::GetDocuments, std::chrono::seconds(1));
    WordCloudRepository::sendLibraryWordInBackground(cloudWord("one"));
    WordCloudRepository::sendLibraryWordInBackground(cloudWord("two"));
    WordCloudRepository::sendLibraryWordInBackground(cloudWord("three"));
    // A send is counted before it returns, so the count is already 3 here although none of the
    // look-ups has been dealt with.
    EXPECT_EQ(WordCloudSyncStatus::shared().activeOperations(), 3);
    // The clock may move only after the first send has failed. Advancing it sooner would release
    // the other look-ups, and the failure might no longer come before their end.
    ASSERT_TRUE(test::spinUntil([] { return WordCloudSyncStatus::shared().activeOperations() == 2; },
                                std::chrono::seconds(30)));
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitUntilIdle());

    // Also guards the index below, which reads the state just before the last. The exact number of
    // signals is left open.
    ASSERT_GE(shown.size(), 3);
    EXPECT_EQ(shown.first().kind(), Kind::Syncing);
    EXPECT_EQ(shown.at(shown.size() - 2).kind(), Kind::Failed);
    EXPECT_EQ(shown.last().kind(), Kind::Synced);
    QStringList sources;
    for (const auto &document : documentsOf(library()))
        sources.append(document.fields().value("sourceWord").toString());
    // The documents are named by random ids, so their order means nothing. Sorted, "three" comes
    // before "two"; "one" is absent because its write failed.
    sources.sort();
    EXPECT_EQ(sources, (QStringList{"three", "two"}));
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_TRUE(
        reporter.reports().first().message.contains("sendLibraryWordInBackground: The service is unavailable."));
}

// Pushes of one word must run one after the other. If they overlapped, the stale value of the slow
// push could overwrite the newer one.
TEST_P(WordCloudRepositoryTest, PushesOfOneWordLandInTheOrderTheyWereMade)
{
    CloudWord older = cloudWord("hello");
    older.checkedTimes = 1;
    // A copy, so both pushes carry the same id and the same key and therefore aim at one document.
    CloudWord newer = older;
    newer.checkedTimes = 2;
    // The older push's look-up is slow, so the newer one would write first if they overlapped.
    faults.delayNext(Op::GetDocuments, std::chrono::milliseconds(100));
    WordCloudRepository::sendLibraryWordInBackground(older);
    WordCloudRepository::sendLibraryWordInBackground(newer);
    // The second push counts as active even while it waits for the first to end.
    EXPECT_EQ(WordCloudSyncStatus::shared().activeOperations(), 2);
    ASSERT_TRUE(waitUntilIdle());
    const auto found = documentsOf(library());
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().fields().value("checkedTimes"), CloudValue(2));
}

TEST_P(WordCloudRepositoryTest, APushWhoseWriteFailsIsNeverShownAsSynced)
{
    // The second argument is how many calls to let through before the failure, so 0 hits the very
    // next write.
    faults.failNext(Op::SetMerge, 0,
                    CloudDocumentsError(CloudDocumentsError::Code::PermissionDenied, QStringLiteral("Rejected.")));
    WordCloudRepository::sendLibraryWordInBackground(cloudWord("one"));
    ASSERT_TRUE(waitUntilIdle());
    // The state carries the error's own text, without the name of the operation that failed.
    EXPECT_EQ(WordCloudSyncStatus::shared().state(), WordCloudSyncState::failed("Rejected."));
    EXPECT_TRUE(documentsOf(library()).isEmpty());
}

// A push looks for documents by key first. If there are matches it writes to each of them and
// creates none under the word's own id; only without a match does the id become the document name.
TEST_P(WordCloudRepositoryTest, APushReachesEveryDocumentWithItsKeyOrCreatesOneNamedByItsId)
{
    const CloudWord word = cloudWord("hello");
    // The pushed word has no analysis, so this value survives only if the push merges and leaves
    // unset fields out instead of writing null over them.
    awaitCloud(documents.setMerge(library().document("OLD-1"), {{"pkey", word.pkey}, {"wordAnalysisJSON", "kept"}}));
    awaitCloud(documents.setMerge(library().document("OLD-2"), {{"pkey", word.pkey}}));
    WordCloudRepository::sendLibraryWordInBackground(word);
    ASSERT_TRUE(waitUntilIdle());
    const auto found = documentsOf(library());
    ASSERT_EQ(found.size(), 2);
    for (const auto &document : found) {
        EXPECT_EQ(document.fields().value("sourceWord"), CloudValue("hello"));
        // The word itself was given no author; the push fills in the signed-in account.
        EXPECT_EQ(document.fields().value("authorId"), CloudValue("alice"));
    }
    EXPECT_EQ(found.first().fields().value("wordAnalysisJSON"), CloudValue("kept"));

    const CloudWord fresh = cloudWord("fresh");
    WordCloudRepository::sendLibraryWordInBackground(fresh);
    ASSERT_TRUE(waitUntilIdle());
    // The document name is the text form made by Record::uuidText, so a look-up by id has to use
    // the same function.
    EXPECT_TRUE(awaitCloud(documents.getDocument(library().document(Record::uuidText(*fresh.id)))).exists());

    // A word without id counts as a success and writes nothing.
    faults.clearCalls();
    WordCloudRepository::sendLibraryWordInBackground(cloudWord("no id", std::nullopt));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(WordCloudSyncStatus::shared().state().kind(), Kind::Synced);
    // Op::Any includes reads, so this also shows that the look-up by key is skipped.
    EXPECT_EQ(faults.callCount(Op::Any), 0);
}

// Deletion goes by two routes, the document named by the id and the documents holding the key, the
// latter in both collections. Of the five documents seeded, four match by one route or the other.
TEST_P(WordCloudRepositoryTest, ADeleteRemovesLibraryAndLegacyDocumentsWithTheKey)
{
    const CloudWord word = cloudWord("hello");
    const QString id = Record::uuidText(*word.id);
    // The key stored here no longer matches the word's, so the key query misses this document and
    // only its name leads to it.
    awaitCloud(documents.setMerge(library().document(id), {{"pkey", "moved since"}}));
    awaitCloud(documents.setMerge(library().document("DUP-1"), {{"pkey", word.pkey}}));
    awaitCloud(documents.setMerge(library().document("DUP-2"), {{"pkey", word.pkey}}));
    awaitCloud(documents.setMerge(legacy().document("L-1"), {{"pkey", word.pkey}}));
    awaitCloud(documents.setMerge(library().document("OTHER"), {{"pkey", "other"}}));

    WordCloudRepository::deleteWordInBackground(word.pkey, word.id);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(WordCloudSyncStatus::shared().state().kind(), Kind::Synced);
    const auto remaining = documentsOf(library());
    ASSERT_EQ(remaining.size(), 1);
    EXPECT_EQ(remaining.first().documentId(), "OTHER");
    EXPECT_TRUE(documentsOf(legacy()).isEmpty());

    // Without an id only the two key queries run.
    faults.clearCalls();
    // This key belongs to the "OTHER" document that the first half left in place, which is why
    // exactly one delete is expected below.
    WordCloudRepository::deleteWordInBackground(QStringLiteral("other"), std::nullopt);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(faults.callCount(Op::GetDocuments), 2);
    EXPECT_EQ(faults.callCount(Op::DeleteDocument), 1);
}

TEST_P(WordCloudRepositoryTest, SignedOutOperationsMarkSyncUnavailableAndTouchNothing)
{
    awaitCloud(documents.setMerge(library().document("A"), {{"pkey", "k"}}));
    // Leaves one operation counted on purpose. The check for 0 below then shows that going
    // unavailable clears the count, and not just that it was never raised.
    WordCloudSyncStatus::shared().beginOperation();
    auth.setCurrentUser(std::nullopt);
    faults.clearCalls();
    WordCloudRepository::deleteWordInBackground(QStringLiteral("k"), std::nullopt);
    WordCloudRepository::sendLibraryWordInBackground(cloudWord("x"));
    ASSERT_TRUE(test::spinUntil([] { return WordCloudSyncStatus::shared().state().kind() == Kind::Unavailable; }));
    EXPECT_EQ(WordCloudSyncStatus::shared().activeOperations(), 0);
    EXPECT_EQ(faults.callCount(Op::Any), 0);
    // Signed out, the fetch gives no value at all, which callers can tell apart from an empty
    // library.
    EXPECT_FALSE(awaitCloud(WordCloudRepository::fetchLibraryWords()).has_value());
    // Signing in again gives access to the account's documents. The one with key "k" must still be
    // there although a delete for that key was requested.
    signIn("alice");
    EXPECT_EQ(documentsOf(library()).size(), 1);
}

TEST_P(WordCloudRepositoryTest, TheFetchLeavesOutTombstonesAndLegacyWordsTheLibraryHas)
{
    // Writes words 0 to 2. The legacy seed further down starts at index 2 and writes words 2 and
    // 3, so the two collections overlap in word 2.
    seed(library(), 3);
    awaitCloud(documents.setMerge(library().document("TOMB"),
                                  {{"pkey", "en#gone#de#weg"}, {"deletedAt", CloudTimestamp(1, 0)}}));
    // An id that cannot be read as a UUID keeps the document out of the result; the library count
    // of 3 covers the seeded words alone.
    awaitCloud(documents.setMerge(library().document("BROKEN"), {{"pkey", "x"}, {"id", "not a uuid"}}));
    seed(legacy(), 2, 2); // word 2 is in the library already, word 3 is not
    awaitCloud(documents.setMerge(legacy().document("LEGACY-TOMB"),
                                  {{"pkey", "en#old#de#alt"}, {"deletedAt", CloudTimestamp(1, 0)}}));

    const auto fetch = awaitCloud(WordCloudRepository::fetchLibraryWords());
    ASSERT_TRUE(fetch.has_value());
    EXPECT_TRUE(fetch->migrationDue);
    EXPECT_EQ(fetch->library.size(), 3);
    ASSERT_EQ(fetch->legacy.size(), 1);
    EXPECT_EQ(fetch->legacy.first().sourceWord, "word 3");
    const QSet<QString> keys = WordCloudRepository::libraryKeySet(fetch->library, fetch->legacy);
    // Three library words and one legacy word give 4 keys; the tombstones and the broken document
    // add none.
    EXPECT_EQ(keys.size(), 4);
    EXPECT_FALSE(keys.contains("en#gone#de#weg"));

    // Once migrated, the legacy collection is not read.
    awaitCloud(documents.setMerge(userDocument(), {{"dataSchemaVersion", 2}}));
    faults.clearCalls();
    const auto migrated = awaitCloud(WordCloudRepository::fetchLibraryWords());
    EXPECT_FALSE(migrated->migrationDue);
    EXPECT_TRUE(migrated->legacy.isEmpty());
    // The one query is for the library. The user document is read with a different operation,
    // GetDocument, which is not counted here.
    EXPECT_EQ(faults.callCount(Op::GetDocuments), 1);
}

TEST_P(WordCloudRepositoryTest, SchemaVersionsCountAsMigratedOnlyAboveOne)
{
    struct Case {
        const char *name;
        std::optional<CloudValue> value;
        bool migrated;
    };
    // Only whole numbers count: 1.5 is above one and still not migrated, while 2.0 is. The text
    // "2" is not converted to a number.
    const Case cases[] = {
        {"missing", std::nullopt, false}, {"null", CloudValue(), false}, {"text 2", CloudValue("2"), false},
        {"0", CloudValue(0), false},      {"1", CloudValue(1), false},   {"-3", CloudValue(-3), false},
        {"1.5", CloudValue(1.5), false},  {"2", CloudValue(2), true},    {"2.0", CloudValue(2.0), true},
        {"7", CloudValue(7), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CloudFields fields{{"other", 1}};
        // Keeps "missing" and "null" apart: the first leaves the field out, the second stores a
        // null value in it.
        if (c.value)
            fields.insert("librarySchemaVersion", *c.value);
        const CloudDocumentSnapshot snapshot(userDocument(), fields);
        EXPECT_EQ(CloudSchemaVersions::isSchemaVersionMigrated(snapshot, "librarySchemaVersion"), c.migrated);
    }
    // A snapshot with no fields stands for a document that does not exist, which must read as not
    // migrated.
    EXPECT_FALSE(CloudSchemaVersions::isSchemaVersionMigrated(CloudDocumentSnapshot(userDocument(), std::nullopt),
                                                              "librarySchemaVersion"));

    // No document: both areas are due; marking one creates the document with that field alone.
    EXPECT_TRUE(awaitCloud(CloudSchemaVersions::libraryNeedsMigration(userDocument())));
    EXPECT_TRUE(awaitCloud(CloudSchemaVersions::historyNeedsMigration(userDocument())));
    awaitCloud(WordCloudRepository::markLibraryMigrated(QStringLiteral("alice")));
    CloudFields stored = awaitCloud(documents.getDocument(userDocument())).fields();
    // Comparing the full key list shows that dataSchemaVersion is not written while only one area
    // is marked.
    EXPECT_EQ(stored.keys(), (QList<QString>{"librarySchemaVersion", "updatedAt"}));
    EXPECT_FALSE(awaitCloud(CloudSchemaVersions::libraryNeedsMigration(userDocument())));

    // The library is marked already, so with the history both areas are done, and now
    // dataSchemaVersion appears with value 2.
    awaitCloud(CloudSchemaVersions::setAreaSchemaVersion(userDocument(), "historySchemaVersion"));
    stored = awaitCloud(documents.getDocument(userDocument())).fields();
    EXPECT_EQ(stored.value("dataSchemaVersion"), CloudValue(2));
    EXPECT_EQ(stored.value("updatedAt").type(), CloudValue::Type::Timestamp);
}

} // namespace

// A fetch carries the account it was made for, and the later steps are given that uid. When it is
// no longer the signed-in account, both steps must end without writing anything, so alice's words
// cannot reach bob.
TEST_P(WordCloudRepositoryTest, ALegacyCopyFetchedForOneAccountNeverLandsInAnother)
{
    seed(legacy(), 3);
    const auto fetch = awaitCloud(WordCloudRepository::fetchLibraryWords());
    ASSERT_TRUE(fetch.has_value());
    ASSERT_EQ(fetch->legacy.size(), 3);
    EXPECT_EQ(fetch->uid, QStringLiteral("alice"));

    // The account changes between the fetch and the rest of its pull.
    signIn(QStringLiteral("bob"));
    awaitCloud(WordCloudRepository::migrateLegacyLibraryWords(fetch->uid, fetch->legacy));
    awaitCloud(WordCloudRepository::markLibraryMigrated(fetch->uid));
    EXPECT_TRUE(faults.committedBatchSizes().isEmpty());
    EXPECT_TRUE(documentsOf(library(QStringLiteral("bob"))).isEmpty());
    EXPECT_FALSE(awaitCloud(documents.getDocument(userDocument(QStringLiteral("bob")))).exists());
}

// The parameterized cases run only through this instantiation, once for each backend in the list.
// The plain status test above is not part of it and runs once.
INSTANTIATE_TEST_SUITE_P(Backends, WordCloudRepositoryTest, ::testing::ValuesIn(test::cloudBackendsOfThisBinary()),
                         test::cloudBackendName);
