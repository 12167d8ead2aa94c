/*
 * Writes, deletes and reads a user's history documents and moves legacy records into the current
 * collection. Local changes arrive as background pushes and deletions that log their own
 * CloudDocumentsError. A pull starts with fetchHistoryWords and hands its result to
 * migrateLegacyHistoryWords, historyKeySet and, last, markHistoryMigrated. The account can change
 * whenever a task suspends, so the migration steps take the fetched uid and compare it with the
 * signed-in one.
 */
#include "Quillbox/store/RecentWordCloudRepository.h"

#include "Quillbox/core/Logger.h"
#include "Quillbox/platform/cloud/CloudDocuments.h"
#include "Quillbox/platform/persistence/Record.h"
#include "Quillbox/store/CloudSchemaVersions.h"
#include "Quillbox/store/CloudUserArea.h"
#include "Quillbox/store/RecentWord.h"

namespace quillbox {

namespace {

const Logger &logger()
{
    static const Logger repositoryLogger(QStringLiteral("RecentWordCloudRepository"));
    return repositoryLogger;
}

// Takes the word by value so the coroutine owns it after the caller has returned. The caller drops
// the task, so a CloudDocumentsError not caught here would reach no log.
QCoro::Task<> runPush(CloudRecentWord word)
{
    try {
        auto uploading = RecentWordCloudRepository::uploadHistoryWord(std::move(word));
        co_await uploading;
    } catch (const CloudDocumentsError &error) {
        logger().logAndReport(QStringLiteral("sendHistoryWordInBackground: ") + error.description());
    }
}

} // namespace

CloudCollectionReference RecentWordCloudRepository::historyCollection(const QString &uid)
{
    return CloudUserArea::collection(uid, QStringLiteral("history"));
}

CloudCollectionReference RecentWordCloudRepository::legacyCollection(const QString &uid)
{
    return CloudUserArea::collection(uid, QStringLiteral("recentWords"));
}

void RecentWordCloudRepository::sendHistoryWordInBackground(const RecentWord &word)
{
    const std::optional<QString> uid = CloudUserArea::signedInUid();
    if (!uid)
        return;
    // Nobody waits for the push; the task ends on its own.
    runPush(CloudRecentWord::fromRecentWord(word, uid, std::nullopt));
}

QCoro::Task<> RecentWordCloudRepository::uploadHistoryWord(CloudRecentWord word)
{
    const std::optional<QString> uid = CloudUserArea::signedInUid();
    // The id names the document, so a record without one cannot be written.
    if (!uid || !word.id)
        co_return;
    // Replaces whatever author the record carried, so the author matches the area the document
    // lies in.
    word.authorId = uid;
    CloudDocuments::shared().setMergeWithoutWaiting(historyCollection(*uid).document(Record::uuidText(*word.id)),
                                                    word.toFields());
}

QCoro::Task<> RecentWordCloudRepository::deleteRecentWordInBackground(QUuid id)
{
    try {
        auto deleting = deleteHistoryWordDocuments(id);
        co_await deleting;
    } catch (const CloudDocumentsError &error) {
        logger().logAndReport(QStringLiteral("deleteRecentWordInBackground: ") + error.description());
    }
}

QCoro::Task<> RecentWordCloudRepository::deleteHistoryWordDocuments(QUuid id)
{
    const std::optional<QString> uid = CloudUserArea::signedInUid();
    if (!uid)
        co_return;
    const QString documentId = Record::uuidText(id);
    // The legacy document must go too: while the migration is due, a remaining one would match no
    // history id, and the next pull would copy the deleted word back.
    for (const CloudCollectionReference &collection : {historyCollection(*uid), legacyCollection(*uid)}) {
        auto deleting = CloudDocuments::shared().deleteDocument(collection.document(documentId));
        co_await deleting;
    }
}

QCoro::Task<std::optional<RecentWordCloudRepository::HistoryFetch>> RecentWordCloudRepository::fetchHistoryWords()
{
    const std::optional<QString> uid = CloudUserArea::signedInUid();
    if (!uid)
        co_return std::nullopt;
    HistoryFetch fetch;
    fetch.uid = *uid;
    // Temporaries stay out of co_await expressions: GCC 12 may destroy them twice.
    auto checking = CloudSchemaVersions::historyNeedsMigration(CloudUserArea::userDocument(*uid));
    fetch.migrationDue = co_await checking;
    auto readingHistory = CloudDocuments::shared().getDocuments(historyCollection(*uid));
    const CloudQuerySnapshot history = co_await readingHistory;
    QSet<QUuid> historyIds;
    for (const CloudDocumentSnapshot &document : history.documents) {
        try {
            CloudRecentWord word = CloudRecentWord::fromFields(document.fields());
            if (word.deletedAt)
                continue;
            if (word.id)
                historyIds.insert(*word.id);
            fetch.history.append(std::move(word));
        } catch (const CloudDocumentsError &) {
            // A document that does not decode is passed over.
        }
    }
    // Once migrated, legacy stays empty, so the caller's migration loop has nothing to copy.
    if (!fetch.migrationDue)
        co_return fetch;
    auto readingLegacy = CloudDocuments::shared().getDocuments(legacyCollection(*uid));
    const CloudQuerySnapshot legacy = co_await readingLegacy;
    for (const CloudDocumentSnapshot &document : legacy.documents) {
        if (std::optional<CloudRecentWord> word = decodeLegacyHistoryWord(document, historyIds))
            fetch.legacy.append(std::move(*word));
    }
    co_return fetch;
}

// Gives nothing for a record that is deleted, has no id, does not decode or is already in the live
// history. With historyIds {A}, legacy documents A and B yield only B.
std::optional<CloudRecentWord> RecentWordCloudRepository::decodeLegacyHistoryWord(const CloudDocumentSnapshot &document,
                                                                                  const QSet<QUuid> &historyIds)
{
    try {
        CloudRecentWord word = CloudRecentWord::fromFields(document.fields());
        if (word.deletedAt || !word.id || historyIds.contains(*word.id))
            return std::nullopt;
        return word;
    } catch (const CloudDocumentsError &) {
        return std::nullopt;
    }
}

// Owns its copy of the list, so moving words out leaves the caller's list whole for the local
// upserts that follow.
QCoro::Task<> RecentWordCloudRepository::migrateLegacyHistoryWords(QString uid, QList<CloudRecentWord> legacy)
{
    for (CloudRecentWord &word : legacy) {
        // Checked again for each word because the previous copy may have suspended. Stopping here
        // is a normal end, so the caller sees no failure.
        if (CloudUserArea::signedInUid() != uid)
            co_return;
        auto copying = copyLegacyHistoryWordIfMissing(uid, std::move(word));
        co_await copying;
    }
}

QCoro::Task<> RecentWordCloudRepository::copyLegacyHistoryWordIfMissing(QString uid, CloudRecentWord word)
{
    if (word.deletedAt || !word.id)
        co_return;
    const CloudDocumentReference target = historyCollection(uid).document(Record::uuidText(*word.id));
    auto reading = CloudDocuments::shared().getDocument(target);
    const CloudDocumentSnapshot existing = co_await reading;
    // exists() asks only for presence, so a history document marked as deleted also blocks the
    // copy. The user is compared after the read, as the account may have changed meanwhile.
    if (existing.exists() || CloudUserArea::signedInUid() != uid)
        co_return;
    word.authorId = uid;
    CloudDocuments::shared().setMergeWithoutWaiting(target, word.toFields());
}

// Collects the ids that local rows may keep after a pull. History ids A and none with legacy id B
// give {A, B}; the reserved 3 is only an upper bound.
QSet<QUuid> RecentWordCloudRepository::historyKeySet(const QList<CloudRecentWord> &history,
                                                     const QList<CloudRecentWord> &legacy)
{
    QSet<QUuid> keys;
    keys.reserve(history.size() + legacy.size());
    for (const QList<CloudRecentWord> *list : {&history, &legacy}) {
        for (const CloudRecentWord &word : *list) {
            if (word.id)
                keys.insert(*word.id);
        }
    }
    return keys;
}

QCoro::Task<> RecentWordCloudRepository::markHistoryMigrated(QString uid)
{
    // Call this only after the legacy copy has succeeded: fetches of a migrated history skip the
    // legacy collection, so an early mark would strand uncopied records there.
    if (CloudUserArea::signedInUid() != uid)
        co_return;
    auto marking = CloudSchemaVersions::setAreaSchemaVersion(CloudUserArea::userDocument(uid),
                                                             QString::fromLatin1(CloudSchemaVersions::historyField));
    co_await marking;
}

} // namespace quillbox
