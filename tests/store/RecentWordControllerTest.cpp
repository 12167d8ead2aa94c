/*
 * Tests how recent translations travel between the local store and a user's cloud history: adding,
 * pulling, deleting and listing them for the menu. The tests prepare and read documents directly,
 * while the controller's own requests pass through a wrapper that records them and can make chosen
 * ones fail. There are two cloud collections: the history, and a legacy one that a pull reads and
 * copies from until the user document carries historySchemaVersion 2. Uploads and deletes can go
 * on in the background, so the helpers that read the cloud first wait until they have settled.
 */
#include "Quillbox/store/RecentWordController.h"
#include "Quillbox/core/TranslatedText.h"
#include "Quillbox/platform/cloud/CloudFieldReader.h"
#include "Quillbox/platform/persistence/StoreContext.h"
#include "Quillbox/store/CoreDataController.h"
#include "Quillbox/store/RecentWordCloudRepository.h"
#include "support/CloudTestBackend.h"
#include "support/FakeCloudAuth.h"
#include "support/FaultInjectingCloudDocuments.h"
#include "support/RecordingErrorReporter.h"
#include "support/SpinUntil.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <map>

using namespace quillbox;
using quillbox::test::FaultInjectingCloudDocuments;
using Operation = quillbox::test::FaultInjectingCloudDocuments::Operation;

namespace {

const QUuid idA = QUuid::fromString(QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001"));
const QUuid idB = QUuid::fromString(QStringLiteral("BBBBBBBB-0000-4000-8000-000000000002"));
const QUuid idC = QUuid::fromString(QStringLiteral("CCCCCCCC-0000-4000-8000-000000000003"));
const QDateTime early = QDateTime::fromMSecsSinceEpoch(1'600'000'000'000, Qt::UTC);
const QDateTime later = QDateTime::fromMSecsSinceEpoch(1'650'000'000'000, Qt::UTC);

// A history or legacy document.
struct Doc {
    std::optional<QUuid> id;
    QString word;
    std::optional<QDateTime> createdAt = std::nullopt;
    // Makes the document a tombstone: it keeps its texts and also gets a deletedAt date.
    bool deleted = false;
    std::optional<QList<QString>> tags = std::nullopt;

    // Built through CloudRecentWord, so the documents carry the field names and formats of that
    // class. The target text is derived from the word: "a" becomes "a-de".
    CloudFields fields() const
    {
        CloudRecentWord record;
        record.id = id;
        record.createdAt = createdAt;
        record.sourceWord = word;
        record.sourceCode = QStringLiteral("en");
        record.targetWord = word + QStringLiteral("-de");
        record.targetCode = QStringLiteral("de");
        record.userTags = tags;
        if (deleted)
            record.deletedAt = later;
        return record.toFields();
    }
    // A record without an id still needs a document name, so "x" is stored as "no-id-x".
    QString documentId() const { return id ? Record::uuidText(*id) : QStringLiteral("no-id-") + word; }
};

// What a local row or a document shows in the expectations: its id and source text.
using Rows = std::map<QString, QString>;

// Runs on each backend of the binary.
class RecentWordControllerTest : public ::testing::TestWithParam<test::CloudBackendKind>
{
protected:
    // The local store starts empty also when tests share a process.
    RecentWordControllerTest()
    {
        CoreDataController::wipeUserScopedData();
        signIn();
    }

    void SetUp() override { QUILLBOX_SKIP_UNAVAILABLE_CLOUD_BACKEND(GetParam()); }

    void signIn() { auth.setCurrentUser(CloudUser(QStringLiteral("alice"), std::nullopt, true)); }

    // insert() gives a RecentWord a new id and date, so the wanted ones are set after it and
    // passed on with update(). The returned row has been through the context, which
    // deleteRecentWord() requires of the rows it deletes.
    RecentWord addLocal(const QUuid &id, const QString &word, const std::optional<QDateTime> &createdAt = early,
                        const std::optional<QString> &tags = std::nullopt)
    {
        RecentWord row;
        context.insert(row);
        row.id = id;
        row.createdAt = createdAt;
        row.sourceWord = word;
        row.sourceCode = QStringLiteral("en");
        row.targetWord = word + QStringLiteral("-de");
        row.targetCode = QStringLiteral("de");
        row.userTagsJSON = tags;
        context.update(row);
        EXPECT_EQ(context.save(), std::nullopt);
        return row;
    }
    QList<RecentWord> localRows() const
    {
        return context.fetch<RecentWord>(FetchRequest().sortedBy(QStringLiteral("createdAt"))).objects;
    }
    // Rows without an id all share the key "?", so several of them show up as one entry.
    Rows localWords() const
    {
        Rows rows;
        for (const RecentWord &row : localRows())
            rows[row.id ? Record::uuidText(*row.id) : QStringLiteral("?")] = row.sourceWord.value_or(QString());
        return rows;
    }
    std::optional<RecentWord> localRow(const QUuid &id) const
    {
        const QList<RecentWord> found
            = context.fetch<RecentWord>(FetchRequest().where(QStringLiteral("id"), id)).objects;
        return found.isEmpty() ? std::nullopt : std::optional<RecentWord>(found.constFirst());
    }

    CloudCollectionReference history() const { return RecentWordCloudRepository::historyCollection("alice"); }
    CloudCollectionReference legacy() const { return RecentWordCloudRepository::legacyCollection("alice"); }
    CloudDocumentReference userDocument() const { return CloudDocuments::collection("users").document("alice"); }
    // Writes past the fault wrapper, so the call is not recorded and does not use up a failure set
    // with failNext().
    void put(const CloudCollectionReference &collection, const Doc &doc)
    {
        QCoro::waitFor(documents.setMerge(collection.document(doc.documentId()), doc.fields()));
    }
    // Makes a pull leave the legacy collection alone.
    void markHistoryMigrated() { QCoro::waitFor(documents.setMerge(userDocument(), {{"historySchemaVersion", 2}})); }
    // Live documents by id, tombstones marked with a trailing "+", read once every operation the
    // test started has ended.
    Rows cloudWords(const CloudCollectionReference &collection)
    {
        EXPECT_TRUE(faults.waitUntilSettled());
        Rows rows;
        for (const CloudDocumentSnapshot &document : QCoro::waitFor(documents.getDocuments(collection)).documents) {
            const CloudFields fields = document.fields();
            const CloudFieldReader reader(fields);
            // A tombstone with the text "gone" shows as "gone+", so one map can check both the
            // texts and the deletions.
            rows[document.documentId()] = reader.optionalString("sourceWord").value_or(QString())
                + (reader.has("deletedAt") ? QStringLiteral("+") : QString());
        }
        return rows;
    }
    // Gives no value when the user document or the field does not exist, which means that the
    // migration is still due.
    std::optional<qint64> historySchemaVersion()
    {
        EXPECT_TRUE(faults.waitUntilSettled());
        const CloudDocumentSnapshot user = QCoro::waitFor(documents.getDocument(userDocument()));
        return CloudFieldReader(user.fields()).optionalInteger("historySchemaVersion");
    }
    // Waits for the whole pull, so the local rows can be checked right after it.
    void pull() { QCoro::waitFor(controller.syncRecentWordsWithCloud()); }
    QStringList loggedMessages() const
    {
        QStringList messages;
        for (const auto &report : reporter.reports())
            messages.append(report.message);
        return messages;
    }

    // Members are built in this order and destroyed in reverse: the wrapper needs the documents,
    // which belong to the backend, and the controller needs the context. The controller therefore
    // goes first and the reporter last.
    test::RecordingErrorReporter reporter;
    test::FakeCloudAuth auth;
    std::unique_ptr<test::CloudTestBackend> backend = test::CloudTestBackend::create(GetParam());
    CloudDocuments &documents = backend->documents();
    FaultInjectingCloudDocuments faults{documents};
    StoreContext &context = CoreDataController::viewContext();
    RecentWordController controller{context};
};

TranslatedText translation(const QString &source, const QString &target, std::optional<QString> sourceCode = "en",
                           std::optional<QString> targetCode = "de")
{
    return TranslatedText(TranslatedText::SourceWord(source, std::move(sourceCode)),
                          TranslatedText::TargetWord(target, std::move(targetCode)));
}

TEST_P(RecentWordControllerTest, AddingStoresTheTrimmedPairAndPushesItToTheHistory)
{
    struct Case {
        const char *name;
        TranslatedText text;
        std::optional<std::pair<QString, QString>> stored;
    };
    const Case cases[] = {
        {"blanks around are removed, inner ones stay", translation(" \n good  day\t", "  guten  Tag \r\n"),
         std::pair{QStringLiteral("good  day"), QStringLiteral("guten  Tag")}},
        {"empty source", translation("", "Tag"), std::nullopt},
        {"white-space target", translation("day", " \n\t "), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rows of earlier cases stay in the store, so the test compares with the count before the
        // call.
        const qsizetype before = localRows().size();
        QCoro::waitFor(controller.addRecentTranslation(c.text));
        const QList<RecentWord> rows = localRows();
        // A pair with a side that is empty after trimming adds no row at all.
        ASSERT_EQ(rows.size(), before + (c.stored ? 1 : 0));
        if (!c.stored)
            continue;
        // localRows() sorts by creation date, so the row just added is the last one.
        const RecentWord &row = rows.constLast();
        EXPECT_EQ(row.sourceWord, c.stored->first);
        EXPECT_EQ(row.targetWord, c.stored->second);
        EXPECT_EQ(row.sourceCode, QStringLiteral("en"));
        // If the document is missing, the map yields an empty text and the comparison fails.
        EXPECT_EQ(cloudWords(history())[Record::uuidText(*row.id)], c.stored->first);
    }
}

TEST_P(RecentWordControllerTest, TheSamePairTwiceGivesTwoRecordsAndWithoutCodesTheyStayAbsent)
{
    QCoro::waitFor(controller.addRecentTranslation(translation("hello", "hallo")));
    QCoro::waitFor(controller.addRecentTranslation(translation("hello", "hallo")));
    QCoro::waitFor(controller.addRecentTranslation(translation("hi", "hallo", std::nullopt, std::nullopt)));
    const QList<RecentWord> rows = localRows();
    ASSERT_EQ(rows.size(), 3);
    // The history keeps one record per use and does not merge equal pairs.
    EXPECT_NE(rows[0].id, rows[1].id);
    EXPECT_FALSE(rows[2].sourceCode);
    EXPECT_FALSE(rows[2].targetCode);
    EXPECT_EQ(cloudWords(history()).size(), 3u);
    // The translator's menu leaves out a row without codes.
    EXPECT_EQ(RecentWordController::newestRecentWords(context, controller.logger()).size(), 2);
}

TEST_P(RecentWordControllerTest, SignedOutTheHistoryStaysLocalAndThePullChangesNothing)
{
    auth.setCurrentUser(std::nullopt);
    QCoro::waitFor(controller.addRecentTranslation(translation("hello", "hallo")));
    ASSERT_EQ(localRows().size(), 1);
    const RecentWord row = localRows().constFirst();
    pull();
    EXPECT_EQ(localRows().size(), 1);
    RecentWordController::deleteRecentWord(row, context);
    EXPECT_TRUE(localRows().isEmpty());
    // Adding, pulling and deleting make no cloud request while signed out, and this does not count
    // as an error: nothing is logged either.
    EXPECT_EQ(faults.callCount(Operation::Any), 0);
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_P(RecentWordControllerTest, ThePullMirrorsTheCloudAndTheCloudWins)
{
    struct Case {
        const char *name;
        Rows local;
        QList<Doc> historyDocs;
        QList<Doc> legacyDocs;
        // If false, the test writes the schema version before the pull; if true, the user document
        // does not exist yet.
        bool migrationDue;
        Rows expectedLocal;
        Rows expectedHistory;
    };
    const QString a = Record::uuidText(idA), b = Record::uuidText(idB), c = Record::uuidText(idC);
    // In the case where history beats legacy, a is in both collections and keeps the history text,
    // b is only in the legacy one and is copied, and c is a legacy tombstone, so it is not copied
    // and its local row goes. A local row without a live record in the collections that were read
    // is deleted.
    const Case cases[] = {
        {"an empty cloud deletes every local row", {{a, "a"}, {b, "b"}}, {}, {}, false, {}, {}},
        {"cloud records overwrite and add",
         {{a, "local a"}, {c, "c"}},
         {{idA, "cloud a"}, {idB, "cloud b", later}},
         {},
         false,
         {{a, "cloud a"}, {b, "cloud b"}},
         {{a, "cloud a"}, {b, "cloud b"}}},
        {"a tombstone is ignored and its local row deleted",
         {{a, "a"}},
         {{idA, "gone", std::nullopt, true}},
         {},
         false,
         {},
         {{a, "gone+"}}},
        {"a document without id neither creates nor protects",
         {{a, "a"}},
         {{std::nullopt, "x"}},
         {},
         false,
         {},
         {{"no-id-x", "x"}}},
        {"not due: the legacy collection is not read", {}, {}, {{idB, "legacy b"}}, false, {}, {}},
        {"due: history beats legacy of the same id, the rest is copied",
         {{c, "c"}},
         {{idA, "history a"}},
         {{idA, "legacy a"}, {idB, "legacy b"}, {idC, "legacy c", std::nullopt, true}},
         true,
         {{a, "history a"}, {b, "legacy b"}},
         {{a, "history a"}, {b, "legacy b"}}},
        {"due: a legacy record behind a history tombstone is kept locally, not copied",
         {},
         {{idA, "gone", std::nullopt, true}},
         {{idA, "legacy a"}},
         true,
         {{a, "legacy a"}},
         {{a, "gone+"}}},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        CoreDataController::wipeUserScopedData();
        // Each case gets a user of its own, because the documents of earlier cases stay in the
        // database. The id is made from the name, as in "an-empty-cloud-deletes-every-local-row",
        // so the first 40 characters of the names must differ.
        auth.setCurrentUser(CloudUser(QString::fromLatin1(cs.name).replace(' ', '-').left(40), std::nullopt, false));
        const QString uid = auth.currentUser()->uid();
        const CloudCollectionReference userHistory = RecentWordCloudRepository::historyCollection(uid);
        const CloudCollectionReference userLegacy = RecentWordCloudRepository::legacyCollection(uid);
        for (const auto &[id, word] : cs.local)
            addLocal(QUuid::fromString(id), word);
        for (const Doc &doc : cs.historyDocs)
            QCoro::waitFor(documents.setMerge(userHistory.document(doc.documentId()), doc.fields()));
        for (const Doc &doc : cs.legacyDocs)
            QCoro::waitFor(documents.setMerge(userLegacy.document(doc.documentId()), doc.fields()));
        if (!cs.migrationDue)
            QCoro::waitFor(
                documents.setMerge(CloudDocuments::collection("users").document(uid), {{"historySchemaVersion", 2}}));
        // Leaves only the calls of the coming pull for the check whether the legacy collection was
        // read.
        faults.clearCalls();

        pull();

        EXPECT_EQ(localWords(), cs.expectedLocal);
        EXPECT_EQ(cloudWords(userHistory), cs.expectedHistory);
        const bool legacyRead = std::any_of(faults.calls().begin(), faults.calls().end(),
                                            [&](const auto &call) { return call.path == userLegacy.path(); });
        EXPECT_EQ(legacyRead, cs.migrationDue);
        const CloudDocumentSnapshot user
            = QCoro::waitFor(documents.getDocument(CloudDocuments::collection("users").document(uid)));
        // Holds in every case: the version was there before or the pull has written it, so the
        // next pull skips the legacy collection.
        EXPECT_EQ(CloudFieldReader(user.fields()).optionalInteger("historySchemaVersion"), 2);
        EXPECT_TRUE(reporter.reports().isEmpty()) << loggedMessages().join('\n').toStdString();
    }
}

TEST_P(RecentWordControllerTest, PulledRecordsKeepALocalCreationDateTheCloudLacksAndClearEmptyTags)
{
    markHistoryMigrated();
    addLocal(idA, "a", early, QStringLiteral(R"(["work"])"));
    // Same id as the local row, but without a date and with an empty tag list. The missing date
    // leaves the local one standing, while the empty list counts as a value and clears the local
    // tags.
    put(history(), {idA, "a", std::nullopt, false, QList<QString>{}});
    put(history(), {idB, "b"});
    faults.clearCalls();
    pull();

    EXPECT_EQ(localRow(idA)->createdAt, early);
    EXPECT_FALSE(localRow(idA)->userTagsJSON);
    ASSERT_TRUE(localRow(idB));
    // Neither side had a date for this record, yet the new row must get one, since the rows are
    // sorted by it.
    EXPECT_TRUE(localRow(idB)->createdAt);
    // Nothing pulled is pushed back.
    EXPECT_EQ(faults.callCount(Operation::SetMergeWithoutWaiting), 0);
}

TEST_P(RecentWordControllerTest, AFailedFetchChangesNothingAndAnInterruptedMigrationResumes)
{
    addLocal(idA, "a");
    // The cloud is empty here, so a pull that carried on after the failed read would delete row a.
    faults.failNext(Operation::GetDocuments);
    pull();
    EXPECT_EQ(localWords(), (Rows{{Record::uuidText(idA), "a"}}));
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_TRUE(reporter.reports()[0].message.startsWith(QStringLiteral("[\"syncRecentWordsWithCloud ")));

    reporter.clear();
    put(legacy(), {idB, "legacy b"});
    put(legacy(), {idC, "legacy c"});
    // The user document, then one history read per legacy record: the second one fails.
    faults.failNext(Operation::GetDocument, 2);
    pull();
    // The copy of b was done before the read for c failed. The pull stops there, before it touches
    // local rows or writes the version, so a is still present and the next pull takes up the
    // migration again.
    EXPECT_EQ(cloudWords(history()), (Rows{{Record::uuidText(idB), "legacy b"}}));
    EXPECT_EQ(localWords(), (Rows{{Record::uuidText(idA), "a"}}));
    EXPECT_FALSE(historySchemaVersion());
    EXPECT_EQ(reporter.reports().size(), 1);

    pull();
    EXPECT_EQ(cloudWords(history()), (Rows{{Record::uuidText(idB), "legacy b"}, {Record::uuidText(idC), "legacy c"}}));
    // With the fetch and the migration complete, the pull mirrors the cloud: b and c arrive, and a
    // goes because neither collection has it.
    EXPECT_EQ(localWords(), (Rows{{Record::uuidText(idB), "legacy b"}, {Record::uuidText(idC), "legacy c"}}));
    EXPECT_EQ(historySchemaVersion(), 2);
}

TEST_P(RecentWordControllerTest, DeletingRemovesTheHistoryDocumentFirstAndTheLegacyOneSecond)
{
    const RecentWord row = addLocal(idA, "a");
    put(history(), {idA, "a"});
    put(legacy(), {idA, "a"});
    faults.clearCalls();
    RecentWordController::deleteRecentWord(row, context);
    EXPECT_TRUE(localRows().isEmpty());
    // The local row is gone when deleteRecentWord() returns, but the cloud part runs on in the
    // background, so the test has to wait for both calls.
    ASSERT_TRUE(test::spinUntil([&] { return faults.callCount(Operation::DeleteDocument) == 2; }));
    // The positions hold because the recorded calls were cleared just before the delete and the
    // documents were put past the wrapper.
    EXPECT_EQ(faults.calls()[0].path, history().document(Record::uuidText(idA)).path());
    EXPECT_EQ(faults.calls()[1].path, legacy().document(Record::uuidText(idA)).path());
    EXPECT_TRUE(cloudWords(history()).empty());
    EXPECT_TRUE(cloudWords(legacy()).empty());
}

TEST_P(RecentWordControllerTest, AFailedCloudDeleteStopsThereAndIsLoggedWhileTheLocalDeleteStands)
{
    const RecentWord row = addLocal(idA, "a");
    put(history(), {idA, "a"});
    put(legacy(), {idA, "a"});
    faults.clearCalls();
    // Hits the first delete, the one for the history document.
    faults.failNext(Operation::DeleteDocument);
    RecentWordController::deleteRecentWord(row, context);
    EXPECT_TRUE(localRows().isEmpty());
    // The log entry is the sign that the background work has come to its end.
    ASSERT_TRUE(test::spinUntil([&] { return !reporter.reports().isEmpty(); }));
    // The legacy delete is not tried after the failure, so both documents are still there.
    EXPECT_EQ(faults.callCount(Operation::DeleteDocument), 1);
    EXPECT_TRUE(reporter.reports()[0].message.startsWith(QStringLiteral("[\"deleteRecentWordInBackground: ")));
    EXPECT_EQ(cloudWords(history()).size(), 1u);
    EXPECT_EQ(cloudWords(legacy()).size(), 1u);
}

TEST_P(RecentWordControllerTest, ARecordThatNeverCameFromAStoreIsNotDeleted)
{
    addLocal(idA, "a");
    // Has the id of a stored row but never went through a context. A matching id alone must not
    // delete anything, neither locally nor in the cloud.
    RecentWord stray;
    stray.id = idA;
    RecentWordController::deleteRecentWord(stray, context);
    EXPECT_EQ(localRows().size(), 1);
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports()[0].message, QStringLiteral("[\"RecentWord has no managed object context\"]"));
    EXPECT_EQ(faults.callCount(Operation::Any), 0);
}

TEST_P(RecentWordControllerTest, TheMenuShowsTheTwentyNewestCompleteRows)
{
    // Rows "0" to "21", one second apart, so a higher number is a newer row.
    for (int i = 0; i < 22; ++i)
        addLocal(QUuid::createUuid(), QString::number(i), early.addSecs(i));
    // Takes the target code from the newest row, "21".
    RecentWord incomplete = localRows().constLast();
    incomplete.targetCode.reset();
    context.update(incomplete);
    ASSERT_EQ(context.save(), std::nullopt);

    const QList<RecentWord> newest = RecentWordController::newestRecentWords(context, controller.logger());
    // The limit applies before incomplete rows are left out: the twenty newest are "21" down to
    // "2", and without "21" there are 19. Filtering first would have given 20 rows, down to "1".
    ASSERT_EQ(newest.size(), 19);
    EXPECT_EQ(newest.constFirst().sourceWord, QStringLiteral("20"));
    EXPECT_EQ(newest.constLast().sourceWord, QStringLiteral("2"));
}

} // namespace

// A pull works in steps with waits between them, and the user can change during a wait. This test
// runs the steps one by one to place the change exactly there.
TEST_P(RecentWordControllerTest, ALegacyCopyFetchedForOneAccountNeverLandsInAnother)
{
    put(legacy(), Doc{QUuid::createUuid(), QStringLiteral("old")});
    const auto fetch = QCoro::waitFor(RecentWordCloudRepository::fetchHistoryWords());
    ASSERT_TRUE(fetch.has_value());
    // Alice's user document has no schema version, so the fetch also returns her legacy record.
    ASSERT_EQ(fetch->legacy.size(), 1);

    // The account changes between the fetch and the rest of its pull.
    auth.setCurrentUser(CloudUser(QStringLiteral("bob"), std::nullopt, true));
    // The uid is still that of alice, while bob is signed in. Neither the copy nor the version may
    // be written under the new account.
    QCoro::waitFor(RecentWordCloudRepository::migrateLegacyHistoryWords(fetch->uid, fetch->legacy));
    QCoro::waitFor(RecentWordCloudRepository::markHistoryMigrated(fetch->uid));
    // Lets work that was only queued start, so the wait inside cloudWords() can take it into
    // account.
    test::spinOnce();
    EXPECT_TRUE(cloudWords(RecentWordCloudRepository::historyCollection("bob")).empty());
    // A version written here by mistake would make bob's first pull skip his own legacy records.
    EXPECT_FALSE(QCoro::waitFor(documents.getDocument(CloudDocuments::collection("users").document("bob"))).exists());
}

// Runs every TEST_P above once for each backend kind the binary lists and adds the backend's name
// to the test name. SetUp() skips a kind that is listed but not available.
INSTANTIATE_TEST_SUITE_P(Backends, RecentWordControllerTest, ::testing::ValuesIn(test::cloudBackendsOfThisBinary()),
                         test::cloudBackendName);
