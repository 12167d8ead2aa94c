#pragma once

#include "Quillbox/core/Logger.h"
#include "Quillbox/store/RecentWord.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QUuid>

namespace quillbox {

class StoreContext;
struct CloudRecentWord;
struct TranslatedText;

// The history: every finished translation becomes a recent word of the local store, pushed to
// users/{uid}/history while a user is signed in; the pull makes the local history mirror the
// cloud's (the cloud wins). All of it runs on the GUI thread.
class RecentWordController
{
public:
    // The translator's recent-translations menu shows at most this many.
    static constexpr int newestCount = 20;

    explicit RecentWordController(StoreContext &context);
    RecentWordController(const RecentWordController &) = delete;
    RecentWordController &operator=(const RecentWordController &) = delete;
    virtual ~RecentWordController();

    // Over the view context of the store.
    static RecentWordController &shared();

    const Logger &logger() const;
    StoreContext &context() const;

    // Stores the trimmed pair as a new recent word and saves it with save(); a pair whose source
    // or target is empty after trimming stores nothing. Saved by the time the task ends.
    virtual QCoro::Task<> addRecentTranslation(TranslatedText text);
    // The pull: upserts the accepted legacy and the live history records by id, deletes local
    // rows the cloud lacks, copies the legacy history while its migration is due and then marks it.
    // Does nothing without a signed-in user; failures are logged and reported.
    virtual QCoro::Task<> syncRecentWordsWithCloud();

    // Saving a record: records its values in the context (when it came from there), saves the
    // context and, on success, pushes the record. A failed save is logged and nothing is sent.
    static void save(const RecentWord &word, StoreContext &context);
    // Deleting a record: starts the deletion of its cloud documents (when it has an id), then
    // deletes it locally. A record that never came from a store is refused with a log line.
    static void deleteRecentWord(const RecentWord &word, StoreContext &context);

    // The newest rows by createdAt, at most newestCount, leaving out rows without an id, a text or
    // a code. A failed fetch is logged and reported through the logger and gives none.
    static QList<RecentWord> newestRecentWords(const StoreContext &context, const Logger &logger);

    // One step of the pull each; failures are logged with the given logger and rolled back.
    static void upsertLocalRecentWord(const QUuid &id, StoreContext &context, const CloudRecentWord &record,
                                      const Logger &logger);
    static void deleteLocalRecentWordsMissingFromCloud(StoreContext &context, const QSet<QUuid> &keys,
                                                       const Logger &logger);

private:
    // The shared controller.
    RecentWordController();

    void logSyncFailure(const QString &fullDescription) const;

    Logger m_logger;
    // None for the shared controller: the view context, which opens the store when first used.
    StoreContext *m_context;
};

} // namespace quillbox
