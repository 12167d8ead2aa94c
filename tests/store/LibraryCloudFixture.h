/*
 * Gives tests of the word library's cloud sync a known start on both sides: an empty local store
 * and a cloud database with a signed-in user. Tests seed documents or insert local words, start a
 * sync, wait until it is idle and then read both sides back. Seeding and reading go straight to
 * the database and not through the fault-injecting wrapper, so they do not meet the faults a test
 * has set up.
 */
#pragma once

#include "Quillbox/platform/persistence/StoreContext.h"
#include "Quillbox/store/CoreDataController.h"
#include "Quillbox/store/Word.h"
#include "Quillbox/store/WordCloudRepository.h"
#include "Quillbox/store/WordCloudSyncStatus.h"
#include "support/CloudAwait.h"
#include "support/CloudTestBackend.h"
#include "support/FakeCloudAuth.h"
#include "support/FaultInjectingCloudDocuments.h"
#include "support/RecordingErrorReporter.h"
#include "support/SpinUntil.h"

#include <gtest/gtest.h>

namespace quillbox::test {

// A signed-in user "alice", a fresh document database of the given kind behind fault injection,
// the local store in the test's private data folder, emptied also when tests share a process, and a
// fresh sync status.
class LibraryCloudFixture : public ::testing::Test
{
protected:
    explicit LibraryCloudFixture(CloudBackendKind kind = CloudBackendKind::Embedded)
        : m_kind(kind)
    {
        CoreDataController::wipeUserScopedData();
        signIn(QStringLiteral("alice"));
        WordCloudSyncStatus::shared().resetForTesting();
    }

    // The check stands here because GoogleTest does not run the test body after a skip in SetUp().
    void SetUp() override { QUILLBOX_SKIP_UNAVAILABLE_CLOUD_BACKEND(m_kind); }

    void signIn(const QString &uid) { auth.setCurrentUser(CloudUser(uid, std::nullopt, true)); }

    static CloudCollectionReference library(const QString &uid = QStringLiteral("alice"))
    {
        return WordCloudRepository::libraryCollection(uid);
    }
    static CloudCollectionReference legacy(const QString &uid = QStringLiteral("alice"))
    {
        return WordCloudRepository::legacyCollection(uid);
    }
    static CloudDocumentReference userDocument(const QString &uid = QStringLiteral("alice"))
    {
        return CloudDocuments::collection(QStringLiteral("users")).document(uid);
    }
    static StoreContext &context() { return CoreDataController::viewContext(); }

    // Each number gives its own id, key and date: 7 gives an id ending in 000000000007, the key
    // "en#word 7#de#Wort 7" and the second 1'600'000'007. The number must not be negative, since a
    // minus sign would spoil the UUID text.
    static CloudFields wordFields(int i)
    {
        return CloudFields{
            {"id",
             Record::uuidText(
                 QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QChar(u'0'))))},
            {"pkey", QStringLiteral("en#word %1#de#Wort %1").arg(i)},
            {"sourceCode", "en"},
            {"sourceWord", QStringLiteral("word %1").arg(i)},
            {"targetCode", "de"},
            {"targetWord", QStringLiteral("Wort %1").arg(i)},
            {"createdAt", CloudTimestamp(1'600'000'000 + i, 0)},
            {"userTags", CloudValue::Array{"seeded"}},
        };
    }
    // Documents 0 ..< count in the collection, written straight to the database.
    void seed(const CloudCollectionReference &collection, int count, int first = 0)
    {
        CloudWriteBatch batch;
        for (int i = first; i < first + count; ++i) {
            const CloudFields fields = wordFields(i);
            // The document is named after its id field, so seeding a number twice merges into one
            // document.
            batch.setMerge(collection.document(fields.value("id").toString()), fields);
            // Keeps a commit to at most 450 writes: a count of 1000 is sent as 450, 450 and 100.
            if (batch.size() == 450) {
                awaitCloud(documents.commit(batch));
                // Without a new batch the writes already committed would be sent again.
                batch = CloudWriteBatch();
            }
        }
        // With a count of 900 the loop has sent everything and nothing is left to commit.
        if (!batch.isEmpty())
            awaitCloud(documents.commit(batch));
    }
    // Read once every operation the test started has ended.
    QList<CloudDocumentSnapshot> documentsOf(const CloudQuery &query)
    {
        EXPECT_TRUE(faults.waitUntilSettled());
        return awaitCloud(documents.getDocuments(query)).documents;
    }
    // The keys sort as text, so "word 10" comes before "word 2".
    static QList<Word> localWords()
    {
        return context().fetch<Word>(FetchRequest().sortedBy(QStringLiteral("pkey"))).objects;
    }
    // The word is inserted first and gets its texts afterwards, so update() has to hand them to
    // the context before the save. The result is read back from the store and thus also carries
    // what the save added, such as the key.
    static Word insertLocalWord(const QString &source, const QString &target)
    {
        Word word;
        context().insert(word);
        word.sourceCode = QStringLiteral("en");
        word.sourceWord = source;
        word.targetCode = QStringLiteral("de");
        word.targetWord = target;
        context().update(word);
        EXPECT_FALSE(context().save());
        return context().fetch<Word>(FetchRequest().where(QStringLiteral("id"), *word.id)).objects.value(0);
    }
    // Generous: on a loaded machine a networked backend takes seconds for a push.
    static bool waitUntilIdle()
    {
        return spinUntil([] { return WordCloudSyncStatus::shared().activeOperations() == 0; },
                         std::chrono::seconds(30));
    }

    // The order of these members matters: create() reads m_kind, documents refers into the
    // backend, and faults wraps documents. Destruction runs backwards, so the wrapper goes before
    // the backend it uses.
    CloudBackendKind m_kind;
    FakeCloudAuth auth;
    std::unique_ptr<CloudTestBackend> backend = CloudTestBackend::create(m_kind);
    CloudDocuments &documents = backend->documents();
    FaultInjectingCloudDocuments faults{documents};
    RecordingErrorReporter reporter;
};

} // namespace quillbox::test
