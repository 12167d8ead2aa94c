#pragma once

#include "Quillbox/platform/cloud/CloudCollectionReference.h"
#include "Quillbox/platform/cloud/CloudDocumentSnapshot.h"
#include "Quillbox/store/CloudWord.h"

#include <QCoroTask>
#include <QSet>

#include <optional>

namespace quillbox {

struct Word;

// The cloud copy of the signed-in user's saved words: one document per word in
// users/{uid}/library, the legacy users/{uid}/words read while their migration is due. Keeps no
// state; every operation looks up the signed-in user when it runs and does nothing without one.
class WordCloudRepository
{
public:
    struct LibraryFetch {
        // The user the fetch read for; the rest of its pull writes only into this user's area.
        QString uid;
        QList<CloudWord> library;
        // Chosen legacy words: no tombstones and none whose pkey the library holds.
        QList<CloudWord> legacy;
        bool migrationDue = false;
    };

    // A migration commit carries at most this many writes.
    static constexpr qsizetype migrationBatchSize = 450;

    // After a successful local save: pushes the word, or marks sync unavailable without a user.
    static void sendLibraryWord(const Word &word);
    // Starts the push and returns at once.
    static void sendLibraryWordInBackground(CloudWord word);
    // Starts the deletion of the word's library and legacy documents and returns at once.
    static void deleteWordInBackground(QString pkey, std::optional<QUuid> id);
    // Nothing exactly when no user is signed in. A failed read throws CloudDocumentsError.
    static QCoro::Task<std::optional<LibraryFetch>> fetchLibraryWords();
    static QSet<QString> libraryKeySet(const QList<CloudWord> &library, const QList<CloudWord> &legacy);
    static void markLibrarySyncUnavailable();

    // The bodies of the background tasks: they move the sync status and log failures.
    static QCoro::Task<> runLibrarySend(CloudWord word);
    static QCoro::Task<> runLibraryDelete(QString pkey, std::optional<QUuid> id);
    // Writes the word into every library document with its pkey, or into the one named by its id.
    static QCoro::Task<> uploadLibraryWord(CloudWord word);
    static QCoro::Task<> deleteLibraryWordDocuments(QString pkey, std::optional<QUuid> id);

    // The legacy copy: queued words go to users/{uid}/library/{id} in commits of at most
    // migrationBatchSize writes, one after another; a failed commit ends it, earlier ones stay.
    // It stops as soon as uid is no longer the signed-in user, so one account's words never
    // reach another account's area.
    static QCoro::Task<> migrateLegacyLibraryWords(QString uid, QList<CloudWord> words);
    static QCoro::Task<> markLibraryMigrated(QString uid);
    static std::optional<CloudWord> decodeLegacyLibraryWord(const CloudDocumentSnapshot &document,
                                                            const QSet<QString> &libraryKeys);

    static CloudCollectionReference libraryCollection(const QString &uid);
    static CloudCollectionReference legacyCollection(const QString &uid);
};

} // namespace quillbox
