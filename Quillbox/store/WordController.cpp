/*
 * Writes saved words to the local store and pushes them to the cloud, and in the other direction
 * pulls the cloud library into the store. A local edit is recorded in the context, saved, and only
 * then sent, so a word that failed to save is not pushed. The pull goes through the local helpers
 * at the top, which save without pushing, so words that came from the cloud are not sent back. The
 * pull is a coroutine that can outlive the controller, which is why it checks for it after each
 * wait.
 */
#include "Quillbox/store/WordController.h"

#include "Quillbox/platform/cloud/CloudDocumentsError.h"
#include "Quillbox/platform/concurrency/MainQueue.h"
#include "Quillbox/platform/concurrency/NextEventLoopTurn.h"
#include "Quillbox/platform/network/JsonEncoding.h"
#include "Quillbox/platform/widgets/WidgetTimelines.h"
#include "Quillbox/store/CoreDataController.h"
#include "Quillbox/store/UserTagsJSON.h"
#include "Quillbox/store/WordCloudRepository.h"
#include "Quillbox/store/WordCloudSyncOperation.h"
#include "Quillbox/store/WordCloudSyncStatus.h"

#include <QJsonDocument>
#include <QPointer>
#include <QScopeGuard>

namespace quillbox {

namespace {

void reloadTimelinesSoon()
{
    MainQueue::post([] { WidgetTimelines::shared().reloadAllTimelines(); });
}

// Words copied between two turns of the event loop during a pull.
constexpr int wordsPerTurn = 250;

// The failure step of the pull's local changes: log and report with the prefix, then roll back.
void failLocalChange(StoreContext &context, const Logger &logger, const QString &prefix, const StoreError &error)
{
    logger.logAndReport(prefix + error.localizedDescription());
    context.rollback();
}

// Saves the pull's local changes, if any; a failure takes the failure step.
void saveLocalChanges(StoreContext &context, const Logger &logger, const QString &prefix)
{
    // With nothing pending, both the save and the widget reload are skipped.
    if (!context.hasChanges())
        return;
    if (const std::optional<StoreError> error = context.save()) {
        failLocalChange(context, logger, prefix, *error);
        return;
    }
    reloadTimelinesSoon();
}

FetchRequest byPkey(const QString &pkey)
{
    return FetchRequest().where(QStringLiteral("pkey"), pkey).limitedTo(1);
}

std::optional<QString> encodeWordAnalysisJSON(const WordAnalysis &analysis)
{
    return QString::fromUtf8(analysis.toJsonText());
}

std::optional<QString> encodeAlternativesJSON(const QList<MsftAlternative> &alternatives)
{
    // None, not the text "[]", so an empty list clears the column and compares equal to a word
    // that never had alternatives.
    if (alternatives.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(QJsonDocument(toJsonArray(alternatives)).toJson(QJsonDocument::Compact));
}

// An argument of none leaves its stored text alone, while an empty list of alternatives clears it.
// With alternatives stored and an empty list given, the new text is none, which differs, so the
// word is saved and pushed; the same call again finds none on both sides and returns without
// writing.
void applyWordDetails(StoreContext &context, const QString &key, const std::optional<WordAnalysis> &analysis,
                      const std::optional<QList<MsftAlternative>> &alternatives)
{
    FetchResult<Word> found = context.fetch<Word>(byPkey(key));
    // Without a saved word under this key there is nothing to attach to, so the details are
    // dropped.
    if (found.error || found.objects.isEmpty())
        return;
    Word word = found.objects.first();
    bool changed = false;
    if (analysis) {
        const std::optional<QString> text = encodeWordAnalysisJSON(*analysis);
        if (text != word.wordAnalysisJSON) {
            word.wordAnalysisJSON = text;
            changed = true;
        }
    }
    if (alternatives) {
        const std::optional<QString> text = encodeAlternativesJSON(*alternatives);
        if (text != word.alternativesJSON) {
            word.alternativesJSON = text;
            changed = true;
        }
    }
    if (!changed)
        return;
    context.update(word);
    WordController::saveAndSendToCloud(context, word);
}

void upsertLocalWordFromCloud(const CloudWord &cloudWord, StoreContext &context, const std::optional<QString> &tagsText,
                              const Logger &logger)
{
    const QString prefix = QStringLiteral("upsertLocalWordFromCloud: ");
    const FetchResult<Word> found = context.fetch<Word>(byPkey(cloudWord.pkey));
    if (found.error) {
        failLocalChange(context, logger, prefix, *found.error);
        return;
    }
    // The object starts blank when the store has no word with this pkey; otherwise the stored row
    // is reused, keeping its identity in the store.
    Word word;
    if (found.objects.isEmpty())
        context.insert(word);
    else
        word = found.objects.first();
    // Taken before the cloud's values are copied in, as the reference for deciding whether
    // anything changed.
    const Word before = word;
    word.id = cloudWord.id;
    word.pkey = cloudWord.pkey;
    word.createdAt = cloudWord.createdAt;
    word.lastCheckedAt = cloudWord.lastCheckedAt;
    word.checkedTimes = cloudWord.checkedTimes;
    word.updatedAt = cloudWord.updatedAt;
    word.sourceWord = cloudWord.sourceWord;
    word.sourceCode = cloudWord.sourceCode;
    word.targetWord = cloudWord.targetWord;
    word.targetCode = cloudWord.targetCode;
    word.wordAnalysisJSON = cloudWord.wordAnalysisJSON;
    word.alternativesJSON = cloudWord.alternativesJSON;
    // The tags come already encoded from the caller, because the cloud word holds them as a list
    // and the store as text.
    word.userTagsJSON = tagsText;
    // A word the cloud leaves as it is records no change, so an unchanged library writes nothing.
    if (!found.objects.isEmpty() && word == before)
        return;
    // Each word is saved on its own, so a failed save rolls back this word's change while the
    // words saved before it stay.
    context.update(word);
    saveLocalChanges(context, logger, prefix);
}

// Mirrors deletions: with local words a, b and one without a pkey, and the keys a and c, both b
// and the word without a pkey go. An empty key set removes every local word, so this must run only
// after a fetch that succeeded.
void deleteLocalWordsMissingFromCloud(StoreContext &context, const QSet<QString> &keys, const Logger &logger)
{
    const QString prefix = QStringLiteral("deleteLocalWordsMissingFromCloud: ");
    const FetchResult<Word> words = context.fetch<Word>();
    if (words.error) {
        failLocalChange(context, logger, prefix, *words.error);
        return;
    }
    for (const Word &word : words.objects) {
        if (!word.pkey || !keys.contains(*word.pkey))
            context.remove(word);
    }
    saveLocalChanges(context, logger, prefix);
}

} // namespace

WordController::WordController(StoreContext &context, QObject *parent)
    : QObject(parent)
    , m_context(&context)
{
}

WordController::WordController()
    : m_context(nullptr)
{
}

WordController &WordController::shared()
{
    static WordController *const controller = new WordController;
    return *controller;
}

const Logger &WordController::logger() const
{
    return m_logger;
}

StoreContext &WordController::context() const
{
    return m_context ? *m_context : CoreDataController::viewContext();
}

bool WordController::isSyncing() const
{
    return m_isSyncing;
}

// The result speaks for the local save alone; the push is started afterwards and its outcome isn't
// reported here.
bool WordController::saveWord(const TranslatedText &text, const std::optional<WordAnalysis> &analysis,
                              const QList<MsftAlternative> &alternatives, const QList<QString> &tags)
{
    Word word;
    // The word is inserted while blank and its fields are filled in afterwards, so the update()
    // below is needed to record them in the context before the save.
    context().insert(word);
    word.sourceWord = text.source.text();
    word.sourceCode = text.source.languageCode();
    word.targetWord = text.target.text();
    word.targetCode = text.target.languageCode();
    word.wordAnalysisJSON = analysis ? encodeWordAnalysisJSON(*analysis) : std::nullopt;
    word.alternativesJSON = encodeAlternativesJSON(alternatives);
    word.userTagsJSON = UserTagsJSON::encode(tags);
    context().update(word);
    return saveAndSendToCloud(context(), word);
}

void WordController::updateWordDetails(const TranslatedText &text, const std::optional<WordAnalysis> &analysis,
                                       const std::optional<QList<MsftAlternative>> &alternatives)
{
    // The translation's key is matched against the stored pkey.
    applyWordDetails(context(), text.key(), analysis, alternatives);
}

std::optional<Word> WordController::fetchWord(const QString &attribute, const QVariant &value)
{
    const QList<Word> words = fetchObjects<Word>(context(), FetchRequest().where(attribute, value), m_logger);
    if (words.isEmpty())
        return std::nullopt;
    return words.first();
}

bool WordController::removeWord(const Word &word)
{
    return remove(CoreDataController::shared().cacheContext(), word);
}

bool WordController::save(StoreContext &context)
{
    if (const std::optional<StoreError> error = context.save()) {
        Logger(QStringLiteral("Word CoreData"))
            .logAndReport(QStringLiteral("Save context ") + error->localizedDescription());
        return false;
    }
    reloadTimelinesSoon();
    return true;
}

bool WordController::saveAndSendToCloud(StoreContext &context, const Word &word)
{
    if (!save(context))
        return false;
    sendToCloud(context, word);
    return true;
}

bool WordController::remove(StoreContext &context, const Word &word)
{
    if (word.pkey)
        WordCloudRepository::deleteWordInBackground(*word.pkey, word.id);
    context.remove(word);
    return save(context);
}

void WordController::sendToCloud(StoreContext &context, const Word &word)
{
    // The save hook may have set pkey and updatedAt: push the word as stored.
    Word saved = word;
    // The lookup goes by id, which the caller's copy already has. Without an id, or when the fetch
    // fails or finds nothing, the word is pushed as the caller passed it.
    if (word.id) {
        const FetchResult<Word> found
            = context.fetch<Word>(FetchRequest().where(QStringLiteral("id"), *word.id).limitedTo(1));
        if (!found.error && !found.objects.isEmpty())
            saved = found.objects.first();
    }
    WordCloudRepository::sendLibraryWord(saved);
}

// Pulls in a fixed order: fetch, copy legacy words within the cloud, write all words locally,
// delete the local leftovers, then mark the migration done. A cloud error thrown at any step skips
// the rest, so a failed fetch can't lead to deletions.
QCoro::Task<> WordController::syncWordsWithCloud()
{
    // No wait lies between this test and setting the flag, so on the GUI thread two pulls can't
    // both get past it.
    if (m_isSyncing)
        co_return;
    m_isSyncing = true;
    // The controller may be destroyed during any co_await below. Members may be touched after one
    // only once self has been tested.
    QPointer<WordController> self(this);
    // However the pull ends, the flag drops (while the controller lives) and the operation is settled.
    const auto syncing = qScopeGuard([self] {
        if (self)
            self->m_isSyncing = false;
    });
    // Returning early because the controller is gone leaves this unsettled, and its destructor
    // then reports the sync as interrupted.
    WordCloudSyncOperation operation(WordCloudSyncStatus::shared());
    std::optional<CloudDocumentsError> failure;
    try {
        const std::optional<WordCloudRepository::LibraryFetch> fetch
            = co_await WordCloudRepository::fetchLibraryWords();
        if (!self)
            co_return;
        // No fetch result means the cloud library can't be used now; local words are left as they
        // are.
        if (!fetch) {
            operation.markUnavailable();
            co_return;
        }
        co_await WordCloudRepository::migrateLegacyLibraryWords(fetch->uid, fetch->legacy);
        if (!self)
            co_return;

        // One count runs across both lists, so the pauses don't restart with the second: with 200
        // legacy and 100 library words, the pause comes after the 50th library word.
        int copied = 0;
        // Legacy words go first so that, when both lists hold the same pkey, the library's version
        // is written last and stays. The lists live in the coroutine's own fetch value, so the
        // loops remain valid across the pauses.
        for (const QList<CloudWord> *list : {&fetch->legacy, &fetch->library}) {
            for (const CloudWord &word : *list) {
                upsertLocalWordFromCloud(word, context(), UserTagsJSON::encode(word.userTags), m_logger);
                if (++copied % wordsPerTurn == 0) {
                    co_await NextEventLoopTurn();
                    if (!self)
                        co_return;
                }
            }
        }
        // The keys are taken from both lists, so a word found only among the legacy ones survives.
        deleteLocalWordsMissingFromCloud(context(), WordCloudRepository::libraryKeySet(fetch->library, fetch->legacy),
                                         m_logger);
        // Marked last: a pull that stops earlier leaves the mark unset.
        if (fetch->migrationDue) {
            co_await WordCloudRepository::markLibraryMigrated(fetch->uid);
            if (!self)
                co_return;
        }
    } catch (const CloudDocumentsError &error) {
        // Kept for after the try block, so the test of self comes before the logger is used.
        failure = error;
    }
    if (!self)
        co_return;
    if (failure) {
        operation.fail(failure->description());
        m_logger.logAndReport(QStringLiteral("syncWordsWithCloud ") + failure->fullDescription());
    } else {
        operation.finish();
    }
}

} // namespace quillbox
