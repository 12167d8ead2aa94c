/*
 * Records finished translations as local rows and reconciles those rows with the cloud history. A
 * new translation goes through insert and save, which pushes it only once the store has accepted
 * it. The pull has a fixed order: fetch, copy legacy records, upsert, delete what the cloud lacks,
 * mark the migration done. A failed fetch or copy ends it before it changes a local row.
 */
#include "Quillbox/store/RecentWordController.h"

#include "Quillbox/core/TranslatedText.h"
#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/platform/cloud/CloudDocumentsError.h"
#include "Quillbox/platform/concurrency/Scheduler.h"
#include "Quillbox/platform/persistence/StoreContext.h"
#include "Quillbox/store/CloudRecentWord.h"
#include "Quillbox/store/CoreDataController.h"
#include "Quillbox/store/RecentWordCloudRepository.h"
#include "Quillbox/store/WordController.h"

namespace quillbox {

namespace {

const Logger &recordLogger()
{
    static const Logger logger(QStringLiteral("RecentWord"));
    return logger;
}

// Tests only for presence: an empty text passes, and so does a row without createdAt.
bool isShowable(const RecentWord &word)
{
    return word.id && word.sourceWord && word.sourceCode && word.targetWord && word.targetCode;
}

} // namespace

// Keeps a pointer without owning it, so the context must outlive the controller.
RecentWordController::RecentWordController(StoreContext &context)
    : m_logger(QStringLiteral("RecentWordController"))
    , m_context(&context)
{
}

RecentWordController::RecentWordController()
    : m_logger(QStringLiteral("RecentWordController"))
    , m_context(nullptr)
{
}

RecentWordController::~RecentWordController() = default;

RecentWordController &RecentWordController::shared()
{
    // Never deleted, so its destructor does not run at exit while other statics are being torn
    // down.
    static RecentWordController *const controller = new RecentWordController;
    return *controller;
}

const Logger &RecentWordController::logger() const
{
    return m_logger;
}

StoreContext &RecentWordController::context() const
{
    return m_context ? *m_context : CoreDataController::viewContext();
}

QCoro::Task<> RecentWordController::addRecentTranslation(TranslatedText text)
{
    const QString source = trimmedWhiteSpaceAndLineBreaks(text.source.text());
    const QString target = trimmedWhiteSpaceAndLineBreaks(text.target.text());
    if (source.isEmpty() || target.isEmpty())
        co_return;
    RecentWord word;
    word.sourceWord = source;
    word.sourceCode = text.source.languageCode();
    word.targetWord = target;
    word.targetCode = text.target.languageCode();
    // The insert hook supplies the id and createdAt, which is why neither is set above.
    context().insert(word);
    save(word, context());
}

void RecentWordController::save(const RecentWord &word, StoreContext &context)
{
    // RecentWord is a plain value, so changes made to it reach the context only through this call.
    context.update(word);
    if (const std::optional<StoreError> error = context.save()) {
        recordLogger().logAndReport(QStringLiteral("Save context ") + error->fullDescription());
        return;
    }
    RecentWordCloudRepository::sendHistoryWordInBackground(word);
}

void RecentWordController::deleteRecentWord(const RecentWord &word, StoreContext &context)
{
    // 0 is the default objectId. The return also comes before the cloud deletion, so a refused
    // record keeps its cloud documents.
    if (word.objectId == 0) {
        recordLogger().logAndReport(QStringLiteral("RecentWord has no managed object context"));
        return;
    }
    // Started first and on its own: the local outcome does not decide it.
    if (word.id)
        RecentWordCloudRepository::deleteRecentWordInBackground(*word.id);
    context.remove(word);
    if (const std::optional<StoreError> error = context.save())
        recordLogger().logAndReport(QStringLiteral("Delete context ") + error->fullDescription());
}

QList<RecentWord> RecentWordController::newestRecentWords(const StoreContext &context, const Logger &logger)
{
    // The limit applies before isShowable filters: if 3 of the 20 newest rows are incomplete, 17
    // come back and no older rows fill the gap.
    QList<RecentWord> found = WordController::fetchObjects<RecentWord>(
        context, FetchRequest().sortedBy(QStringLiteral("createdAt"), false).limitedTo(newestCount), logger);
    QList<RecentWord> words;
    for (RecentWord &word : found) {
        if (isShowable(word))
            words.append(std::move(word));
    }
    return words;
}

QCoro::Task<> RecentWordController::syncRecentWordsWithCloud()
{
    std::optional<RecentWordCloudRepository::HistoryFetch> fetch;
    std::optional<QString> failure;
    try {
        auto fetching = RecentWordCloudRepository::fetchHistoryWords();
        fetch = co_await fetching;
    } catch (const CloudDocumentsError &error) {
        failure = error.fullDescription();
    }
    if (failure) {
        logSyncFailure(*failure);
        co_return;
    }
    // No user is signed in. Treating this as an empty history would delete every local row further
    // down.
    if (!fetch)
        co_return;

    // Runs before local rows are touched, so a failed copy leaves them as they were and the
    // migration unmarked.
    try {
        auto migrating = RecentWordCloudRepository::migrateLegacyHistoryWords(fetch->uid, fetch->legacy);
        co_await migrating;
    } catch (const CloudDocumentsError &error) {
        failure = error.fullDescription();
    }
    if (failure) {
        logSyncFailure(*failure);
        co_return;
    }

    for (const QList<CloudRecentWord> *list : {&fetch->legacy, &fetch->history}) {
        for (const CloudRecentWord &record : *list) {
            if (record.id)
                upsertLocalRecentWord(*record.id, context(), record, m_logger);
        }
    }
    // The key set needs both lists: with the history alone, the legacy rows just upserted would be
    // deleted again.
    deleteLocalRecentWordsMissingFromCloud(
        context(), RecentWordCloudRepository::historyKeySet(fetch->history, fetch->legacy), m_logger);

    if (!fetch->migrationDue)
        co_return;
    // Marked last, once the copies are made. A failure here is only logged; the local changes
    // stand.
    try {
        auto marking = RecentWordCloudRepository::markHistoryMigrated(fetch->uid);
        co_await marking;
    } catch (const CloudDocumentsError &error) {
        failure = error.fullDescription();
    }
    if (failure)
        logSyncFailure(*failure);
}

void RecentWordController::logSyncFailure(const QString &fullDescription) const
{
    m_logger.logAndReport(QStringLiteral("syncRecentWordsWithCloud ") + fullDescription);
}

void RecentWordController::upsertLocalRecentWord(const QUuid &id, StoreContext &context, const CloudRecentWord &record,
                                                 const Logger &logger)
{
    const FetchResult<RecentWord> found
        = context.fetch<RecentWord>(FetchRequest().where(QStringLiteral("id"), id).limitedTo(1));
    if (found.error) {
        logger.logAndReport(QStringLiteral("upsertLocalRecentWord: ") + found.error->localizedDescription());
        context.rollback();
        return;
    }
    RecentWord word;
    const bool isNew = found.objects.isEmpty();
    if (isNew)
        context.insert(word);
    else
        word = found.objects.constFirst();
    // Kept for the comparison below: an existing row that already equals the record is not
    // updated, so pulling unchanged data again rewrites nothing.
    const RecentWord stored = word;
    // The insert hook gives a new row an id of its own. Without this line the next pull would not
    // find the row by its cloud id and would insert another.
    word.id = id;
    // The cloud's date wins, then the row's own, then the current time. A record without a date
    // leaves a row dated 1 May at 1 May.
    if (record.createdAt)
        word.createdAt = record.createdAt;
    else if (!word.createdAt)
        word.createdAt = Scheduler::shared().now();
    // Taken over unconditionally, unlike createdAt, so local values that differ from the cloud's
    // are replaced.
    word.sourceWord = record.sourceWord;
    word.sourceCode = record.sourceCode;
    word.targetWord = record.targetWord;
    word.targetCode = record.targetCode;
    word.userTagsJSON = record.userTagsJSON();
    // Saved directly, never through save(): pulled records are not pushed back.
    if (isNew || word != stored)
        context.update(word);
    if (!context.hasChanges())
        return;
    if (const std::optional<StoreError> error = context.save()) {
        logger.logAndReport(QStringLiteral("upsertLocalRecentWord: ") + error->localizedDescription());
        context.rollback();
    }
}

void RecentWordController::deleteLocalRecentWordsMissingFromCloud(StoreContext &context, const QSet<QUuid> &keys,
                                                                  const Logger &logger)
{
    const FetchResult<RecentWord> found = context.fetch<RecentWord>();
    if (found.error) {
        logger.logAndReport(QStringLiteral("deleteLocalRecentWordsMissingFromCloud: ")
                            + found.error->localizedDescription());
        context.rollback();
        return;
    }
    for (const RecentWord &word : found.objects) {
        // A row without an id cannot match a cloud record, so it goes as well. With keys {A, B},
        // rows A, C and one without an id leave only A; an empty set clears the history.
        if (!word.id || !keys.contains(*word.id))
            context.remove(word);
    }
    if (!context.hasChanges())
        return;
    // One save covers all removals, so a failure undoes them together.
    if (const std::optional<StoreError> error = context.save()) {
        logger.logAndReport(QStringLiteral("deleteLocalRecentWordsMissingFromCloud: ") + error->localizedDescription());
        context.rollback();
    }
}

} // namespace quillbox
