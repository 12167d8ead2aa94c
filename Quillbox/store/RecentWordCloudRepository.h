#pragma once

#include "Quillbox/platform/cloud/CloudCollectionReference.h"
#include "Quillbox/platform/cloud/CloudDocumentSnapshot.h"
#include "Quillbox/store/CloudRecentWord.h"

#include <QCoroTask>
#include <QSet>
#include <QUuid>

#include <optional>

namespace quillbox {

struct RecentWord;

// The cloud copy of the signed-in user's history: one document per recent word in
// users/{uid}/history, the legacy users/{uid}/recentWords read while their migration is due.
// Keeps no state; every operation looks up the signed-in user when it runs and does nothing
// without one. Failures are CloudDocumentsError.
class RecentWordCloudRepository
{
public:
    struct HistoryFetch {
        // The user the fetch read for; the rest of its pull writes only into this user's area.
        QString uid;
        // Live history documents in the database's order; those without an id stay in.
        QList<CloudRecentWord> history;
        // Live legacy documents with an id that no live history document holds.
        QList<CloudRecentWord> legacy;
        bool migrationDue = false;
    };

    // Starts the push of the record into users/{uid}/history/{id} and returns at once.
    static void sendHistoryWordInBackground(const RecentWord &word);
    // Merges the record into its history document without waiting for the write.
    static QCoro::Task<> uploadHistoryWord(CloudRecentWord word);
    // Deletes users/{uid}/history/{id}, then users/{uid}/recentWords/{id}; logs a failure.
    static QCoro::Task<> deleteRecentWordInBackground(QUuid id);
    // Stops at the first failed delete.
    static QCoro::Task<> deleteHistoryWordDocuments(QUuid id);

    // Nothing exactly when no user is signed in. A failed read throws.
    static QCoro::Task<std::optional<HistoryFetch>> fetchHistoryWords();
    static std::optional<CloudRecentWord> decodeLegacyHistoryWord(const CloudDocumentSnapshot &document,
                                                                  const QSet<QUuid> &historyIds);
    // Copies, one at a time, each legacy record whose history document is missing; the first
    // failure ends the copy and is thrown on, earlier copies stay.
    // Stops as soon as uid is no longer the signed-in user.
    static QCoro::Task<> migrateLegacyHistoryWords(QString uid, QList<CloudRecentWord> legacy);
    static QCoro::Task<> copyLegacyHistoryWordIfMissing(QString uid, CloudRecentWord word);
    // The ids present in either list.
    static QSet<QUuid> historyKeySet(const QList<CloudRecentWord> &history, const QList<CloudRecentWord> &legacy);
    static QCoro::Task<> markHistoryMigrated(QString uid);

    static CloudCollectionReference historyCollection(const QString &uid);
    static CloudCollectionReference legacyCollection(const QString &uid);
};

} // namespace quillbox
