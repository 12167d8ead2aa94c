/*
 * Sends, deletes, fetches and migrates the signed-in user's words in the cloud. The background
 * entry points check for a user, then start a task whose body runs inside a wrapper that moves the
 * shared sync status and logs a failure. Fetching returns library words and, while a migration is
 * due, the legacy words the library lacks. Migration then has two steps in a fixed order: copy the
 * words, then record the schema version. Since the account can change during any wait, the
 * migration steps are given a uid and compare it with the signed-in user before they write.
 */
#include "Quillbox/store/WordCloudRepository.h"

#include "Quillbox/core/Logger.h"
#include "Quillbox/platform/cloud/CloudDocuments.h"
#include "Quillbox/platform/concurrency/MainQueue.h"
#include "Quillbox/platform/persistence/Record.h"
#include "Quillbox/store/CloudSchemaVersions.h"
#include "Quillbox/store/CloudUserArea.h"
#include "Quillbox/store/Word.h"
#include "Quillbox/store/WordCloudSyncOperation.h"
#include "Quillbox/store/WordCloudSyncStatus.h"

#include <QHash>
#include <QScopeGuard>

#include <functional>

namespace quillbox {

namespace {

const Logger &logger()
{
    static const Logger repositoryLogger(QStringLiteral("WordCloudRepository"));
    return repositoryLogger;
}

// Queued on the main queue rather than run in place, so the status does not change in the middle
// of the caller's own work.
void markUnavailableSoon()
{
    MainQueue::post([] { WordCloudRepository::markLibrarySyncUnavailable(); });
}

// A background operation: counted in the sync status, its failure shown there and logged.
QCoro::Task<> runCounted(std::function<QCoro::Task<>()> operation, QString logPrefix)
{
    WordCloudSyncOperation counted(WordCloudSyncStatus::shared());
    std::optional<CloudDocumentsError> failure;
    try {
        // The operation is a by-value parameter and so lives in this coroutine's frame; its
        // captures stay valid until the awaited task ends.
        co_await operation();
    } catch (const CloudDocumentsError &error) {
        failure = error;
    }
    if (!failure) {
        counted.finish();
        co_return;
    }
    counted.fail(failure->description());
    logger().logAndReport(logPrefix + failure->description());
}

} // namespace

CloudCollectionReference WordCloudRepository::libraryCollection(const QString &uid)
{
    return CloudUserArea::collection(uid, QStringLiteral("library"));
}

CloudCollectionReference WordCloudRepository::legacyCollection(const QString &uid)
{
    return CloudUserArea::collection(uid, QStringLiteral("words"));
}

// The word is turned into its cloud form before the task starts, so later edits to the caller's
// Word do not reach this push.
void WordCloudRepository::sendLibraryWord(const Word &word)
{
    const std::optional<QString> uid = CloudUserArea::signedInUid();
    if (!uid) {
        markUnavailableSoon();
        return;
    }
    sendLibraryWordInBackground(CloudWord::fromWord(word, uid, std::nullopt));
}

void WordCloudRepository::sendLibraryWordInBackground(CloudWord word)
{
    if (!CloudUserArea::signedInUid()) {
        markUnavailableSoon();
        return;
    }
    // Nobody waits for the push; the task ends on its own.
    runLibrarySend(std::move(word));
}

void WordCloudRepository::deleteWordInBackground(QString pkey, std::optional<QUuid> id)
{
    if (!CloudUserArea::signedInUid()) {
        markUnavailableSoon();
        return;
    }
    runLibraryDelete(std::move(pkey), id);
}

void WordCloudRepository::markLibrarySyncUnavailable()
{
    WordCloudSyncStatus::shared().markUnavailable();
}

QCoro::Task<> WordCloudRepository::runLibrarySend(CloudWord word)
{
    // The lambda is a plain function that hands a copy of the word to the coroutine, so the upload
    // owns its data and does not lean on the capture.
    return runCounted([word = std::move(word)]() { return uploadLibraryWord(word); },
                      QStringLiteral("sendLibraryWordInBackground: "));
}

QCoro::Task<> WordCloudRepository::runLibraryDelete(QString pkey, std::optional<QUuid> id)
{
    return runCounted([pkey = std::move(pkey), id]() { return deleteLibraryWordDocuments(pkey, id); },
                      QStringLiteral("deleteWordInBackground: "));
}

// Looks up documents by pkey, then writes. Without a user or a word id it ends quietly, which the
// wrapper counts as finished.
QCoro::Task<> WordCloudRepository::uploadLibraryWord(CloudWord word)
{
    const std::optional<QString> uid = CloudUserArea::signedInUid();
    if (!uid || !word.id)
        co_return;
    // The user signed in when the push starts replaces any author the word carried, so the author
    // matches the area written to.
    word.authorId = uid;
    // Pushes of one word overlap when it changes quickly; only the newest writes, so an older one
    // whose look-up comes back late never lands its text over the newer.
    static quint64 pushCount = 0;
    static QHash<QString, quint64> newestPush;
    // Suppose pushes 7 and 8 carry the same pkey. The map then holds 8, so 7 gives up after its
    // look-up and 8 writes.
    const quint64 push = ++pushCount;
    newestPush.insert(word.pkey, push);
    // Runs on every way out, exceptions included, so finished pushes do not pile up in the map.
    // The comparison keeps an older push from removing a newer one's entry.
    const auto forget = qScopeGuard([pkey = word.pkey, push] {
        if (newestPush.value(pkey) == push)
            newestPush.remove(pkey);
    });
    const CloudCollectionReference library = libraryCollection(*uid);
    const CloudQuerySnapshot matching
        = co_await CloudDocuments::shared().getDocuments(library.whereEqualTo(QStringLiteral("pkey"), word.pkey));
    // Must come after the look-up, since a newer push can start during that wait. If the newer one
    // has already finished, its entry is gone and value() gives 0; numbering starts at 1, so 0
    // matches no push.
    if (newestPush.value(word.pkey) != push)
        co_return;
    const CloudFields fields = word.toFields();
    // The writes are awaited, so a rejected one fails the push instead of passing for synced.
    if (matching.documents.isEmpty()) {
        // A new document is named by the word's UUID, so repeating the push addresses the same
        // document instead of adding another.
        co_await CloudDocuments::shared().setMerge(library.document(Record::uuidText(*word.id)), fields);
        co_return;
    }
    // Several documents may share a pkey; each gets the same fields, so they do not drift apart.
    for (const CloudDocumentSnapshot &document : matching.documents)
        co_await CloudDocuments::shared().setMerge(document.reference(), fields);
}

// Works through the library and then the legacy collection, one request at a time. A request that
// throws ends the run, and what was deleted before it stays deleted.
QCoro::Task<> WordCloudRepository::deleteLibraryWordDocuments(QString pkey, std::optional<QUuid> id)
{
    const std::optional<QString> uid = CloudUserArea::signedInUid();
    if (!uid)
        co_return;
    for (const CloudCollectionReference &collection : {libraryCollection(*uid), legacyCollection(*uid)}) {
        // Two passes find different leftovers: the id reaches a document whose stored pkey
        // differs, the query reaches documents filed under another id.
        if (id)
            co_await CloudDocuments::shared().deleteDocument(collection.document(Record::uuidText(*id)));
        const CloudQuerySnapshot matching
            = co_await CloudDocuments::shared().getDocuments(collection.whereEqualTo(QStringLiteral("pkey"), pkey));
        for (const CloudDocumentSnapshot &document : matching.documents)
            co_await CloudDocuments::shared().deleteDocument(document.reference());
    }
}

// The uid is read once, before the first wait, and used for each read, so the result belongs to
// one account even if the sign-in changes meanwhile.
QCoro::Task<std::optional<WordCloudRepository::LibraryFetch>> WordCloudRepository::fetchLibraryWords()
{
    const std::optional<QString> uid = CloudUserArea::signedInUid();
    if (!uid)
        co_return std::nullopt;
    LibraryFetch fetch;
    fetch.uid = *uid;
    fetch.migrationDue = co_await CloudSchemaVersions::libraryNeedsMigration(CloudUserArea::userDocument(*uid));
    const CloudQuerySnapshot library = co_await CloudDocuments::shared().getDocuments(libraryCollection(*uid));
    // Stays empty when no migration is due, and the legacy loop below then has nothing to do.
    CloudQuerySnapshot legacy;
    if (fetch.migrationDue)
        legacy = co_await CloudDocuments::shared().getDocuments(legacyCollection(*uid));

    fetch.library.reserve(library.documents.size());
    QSet<QString> libraryKeys;
    for (const CloudDocumentSnapshot &document : library.documents) {
        try {
            CloudWord word = CloudWord::fromFields(document.fields());
            if (word.deletedAt)
                continue;
            libraryKeys.insert(word.pkey);
            fetch.library.append(std::move(word));
        } catch (const CloudDocumentsError &) {
            // A document that does not decode is passed over.
        }
    }
    // Runs after the library loop because the legacy filter needs the complete set of library
    // keys; a word present in both is taken from the library.
    for (const CloudDocumentSnapshot &document : legacy.documents) {
        if (std::optional<CloudWord> word = decodeLegacyLibraryWord(document, libraryKeys))
            fetch.legacy.append(std::move(*word));
    }
    co_return fetch;
}

// The union of both lists' keys; a key in both counts once, so the reserved size is an upper
// bound.
QSet<QString> WordCloudRepository::libraryKeySet(const QList<CloudWord> &library, const QList<CloudWord> &legacy)
{
    QSet<QString> keys;
    keys.reserve(library.size() + legacy.size());
    for (const CloudWord &word : library)
        keys.insert(word.pkey);
    for (const CloudWord &word : legacy)
        keys.insert(word.pkey);
    return keys;
}

// Gives nothing for a document that does not decode, one marked deleted, or one whose pkey is
// among the given keys. The caller need not tell these apart.
std::optional<CloudWord> WordCloudRepository::decodeLegacyLibraryWord(const CloudDocumentSnapshot &document,
                                                                      const QSet<QString> &libraryKeys)
{
    try {
        CloudWord word = CloudWord::fromFields(document.fields());
        if (word.deletedAt || libraryKeys.contains(word.pkey))
            return std::nullopt;
        return word;
    } catch (const CloudDocumentsError &) {
        return std::nullopt;
    }
}

QCoro::Task<> WordCloudRepository::migrateLegacyLibraryWords(QString uid, QList<CloudWord> words)
{
    // With no word given nothing can be queued, so the library is not read again.
    if (CloudUserArea::signedInUid() != uid || words.isEmpty())
        co_return;
    const CloudCollectionReference library = libraryCollection(uid);
    // Reads the library afresh, so words that arrived after the fetch are not overwritten by their
    // legacy copies.
    const CloudQuerySnapshot existing = co_await CloudDocuments::shared().getDocuments(library);
    QSet<QString> keys;
    for (const CloudDocumentSnapshot &document : existing.documents) {
        // Takes the raw field instead of decoding the whole document, so deleted entries and ones
        // that would not decode also block a legacy word with their key.
        const CloudValue pkey = document.fields().value(QStringLiteral("pkey"));
        if (pkey.type() == CloudValue::Type::String)
            keys.insert(pkey.toString());
    }

    QList<CloudWriteBatch::Write> queue;
    for (CloudWord &word : words) {
        if (word.deletedAt || !word.id || keys.contains(word.pkey))
            continue;
        word.authorId = uid;
        queue.append(CloudWriteBatch::Write{library.document(Record::uuidText(*word.id)), word.toFields()});
    }
    // With 1000 queued words the commits carry 450, 450 and 100 writes; std::min cuts the last one
    // short.
    for (qsizetype start = 0; start < queue.size(); start += migrationBatchSize) {
        // Tested again before each commit, because the account can change while the previous one
        // is awaited.
        if (CloudUserArea::signedInUid() != uid)
            co_return;
        CloudWriteBatch batch;
        const qsizetype end = std::min(queue.size(), start + migrationBatchSize);
        for (qsizetype i = start; i < end; ++i)
            batch.setMerge(queue.at(i).reference, queue.at(i).fields);
        co_await CloudDocuments::shared().commit(std::move(batch));
    }
}

// Call it after the copy has ended without throwing; it does not check that itself. If the copy
// stopped because the account changed, the same uid test here leaves the version unwritten while
// the other account is signed in.
QCoro::Task<> WordCloudRepository::markLibraryMigrated(QString uid)
{
    if (CloudUserArea::signedInUid() != uid)
        co_return;
    co_await CloudSchemaVersions::setAreaSchemaVersion(CloudUserArea::userDocument(uid),
                                                       QString::fromLatin1(CloudSchemaVersions::libraryField));
}

} // namespace quillbox
