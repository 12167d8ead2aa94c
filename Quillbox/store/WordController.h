#pragma once

#include "Quillbox/core/Logger.h"
#include "Quillbox/core/MsftAlternative.h"
#include "Quillbox/core/TranslatedText.h"
#include "Quillbox/core/WordAnalysis.h"
#include "Quillbox/platform/persistence/StoreContext.h"
#include "Quillbox/store/Word.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <optional>

namespace quillbox {

// The controller of saved words: creates them, attaches analysis and alternatives, finds them by
// key, and runs the pull that makes the local library mirror the signed-in user's cloud library
// (the cloud wins). Everything it reads and writes goes through the context it was made with.
// GUI thread only.
class WordController : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(WordController)

public:
    explicit WordController(StoreContext &context, QObject *parent = nullptr);

    // Works in the view context of the local store.
    static WordController &shared();

    const Logger &logger() const;
    StoreContext &context() const;
    // True while a pull runs; a second pull started meanwhile returns at once.
    bool isSyncing() const;

    // Stores a new word for the translation and pushes it once saved. Empty lists store no text.
    // False when the word could not be saved (the failure is logged and reported).
    virtual bool saveWord(const TranslatedText &text, const std::optional<WordAnalysis> &analysis,
                          const QList<MsftAlternative> &alternatives, const QList<QString> &tags);
    // Attaches what arrived after the save to the saved word with the translation's key; saves and
    // pushes only when a stored text changes. An empty list clears.
    virtual void updateWordDetails(const TranslatedText &text, const std::optional<WordAnalysis> &analysis,
                                   const std::optional<QList<MsftAlternative>> &alternatives);
    // The first word whose attribute equals the value, or none.
    virtual std::optional<Word> fetchWord(const QString &attribute, const QVariant &value);
    // Deletes a word that fetchWord gave, as remove() does, in the context it came from. False when
    // the deletion could not be saved.
    virtual bool removeWord(const Word &word);
    // The pull: cloud words overwrite the local ones with their pkey, local words the cloud
    // lacks are deleted, legacy words are copied into the library while their migration is due.
    virtual QCoro::Task<> syncWordsWithCloud();

    // Saves the word's context (a word's changes are recorded there first). On success the widget
    // timelines reload and it gives true; a failure is logged and reported and gives false.
    static bool save(StoreContext &context);
    // Saves the context and, once saved, pushes the word; false when the save failed.
    static bool saveAndSendToCloud(StoreContext &context, const Word &word);
    // Starts the cloud deletion when the word has a pkey, then deletes it locally and saves; false
    // when the save failed.
    static bool remove(StoreContext &context, const Word &word);
    // Pushes the word as saved in the context.
    static void sendToCloud(StoreContext &context, const Word &word);

    // Runs the request in the context and gives the objects in the store's order. A failed fetch
    // is logged and reported through the owner's logger and gives an empty list.
    template<StoredEntity T>
    static QList<T> fetchObjects(const StoreContext &context, const FetchRequest &request, const Logger &logger)
    {
        FetchResult<T> result = context.fetch<T>(request);
        if (result.error) {
            logger.logAndReport(QStringLiteral("Fetch failed: ") + result.error->localizedDescription());
            return {};
        }
        return std::move(result.objects);
    }

private:
    // The shared controller.
    WordController();

    Logger m_logger{QStringLiteral("WordController")};
    // None for the shared controller: the view context, which opens the store when first used.
    StoreContext *m_context;
    bool m_isSyncing = false;
};

} // namespace quillbox
