#pragma once

#include "Quillbox/library/model/LibraryActions.h"
#include "Quillbox/library/model/LibraryDataAssembly.h"
#include "Quillbox/library/model/Mac_LibraryViewModel.h"
#include "Quillbox/platform/speech/SpeechSynthesizer.h"
#include "Quillbox/store/RecentWordCloudRepository.h"
#include "Quillbox/store/WordController.h"
#include "store/LibraryCloudFixture.h"
#include "support/FakeSpeechEngine.h"

namespace quillbox::test {

// The library over the real local store, with "alice" signed in to the embedded cloud backend.
// Records are written straight into the store with the dates the test gives them.
class LibraryStoreFixture : public LibraryCloudFixture
{
protected:
    struct Translation {
        QString source;
        QString target;
        QString sourceCode = QStringLiteral("en");
        QString targetCode = QStringLiteral("de");
    };

    // Every test starts from an empty cloud area, also when they share a process.
    LibraryStoreFixture()
    {
        for (const CloudCollectionReference &collection :
             {library(), RecentWordCloudRepository::historyCollection(QStringLiteral("alice"))}) {
            for (const CloudDocumentSnapshot &document : documentsOf(collection))
                awaitCloud(documents.deleteDocument(document.reference()));
        }
    }

    static QDateTime at(int minute) { return QDateTime::fromSecsSinceEpoch(1'700'000'000 + minute * 60, Qt::UTC); }

    // Inserts a record of the translation with the given date and tags and saves it at once.
    template<typename StoredRecord>
    static StoredRecord add(const Translation &translation, int minute, const std::optional<QString> &tags)
    {
        StoredRecord record;
        context().insert(record);
        record.sourceWord = translation.source;
        record.targetWord = translation.target;
        record.sourceCode = translation.sourceCode;
        record.targetCode = translation.targetCode;
        record.createdAt = at(minute);
        record.userTagsJSON = tags;
        context().update(record);
        EXPECT_FALSE(context().save());
        // As stored: the save hook of a saved word sets its key.
        return context().fetch<StoredRecord>(FetchRequest().where(QStringLiteral("id"), *record.id)).objects.value(0);
    }
    static RecentWord addRecent(const Translation &translation, int minute,
                                const std::optional<QString> &tags = std::nullopt)
    {
        return add<RecentWord>(translation, minute, tags);
    }
    static Word addSaved(const Translation &translation, int minute, const std::optional<QString> &tags = std::nullopt,
                         const std::optional<QString> &analysis = std::nullopt)
    {
        Word word = add<Word>(translation, minute, tags);
        if (analysis) {
            word.wordAnalysisJSON = analysis;
            context().update(word);
            EXPECT_FALSE(context().save());
        }
        return word;
    }

    // Saved words "word 0" to "word <count - 1>", each a minute newer than the one before and
    // tagged "even" or "odd", written in one save.
    static void addSavedWords(int count)
    {
        for (int i = 0; i < count; ++i) {
            Word word;
            context().insert(word);
            word.sourceWord = QStringLiteral("word %1").arg(i);
            word.targetWord = QStringLiteral("Wort %1").arg(i);
            word.sourceCode = QStringLiteral("en");
            word.targetCode = QStringLiteral("de");
            word.createdAt = at(i);
            word.userTagsJSON = i % 2 == 0 ? QStringLiteral("[\"even\"]") : QStringLiteral("[\"odd\"]");
            context().update(word);
        }
        EXPECT_FALSE(context().save());
    }

    static LibraryData data() { return LibraryDataAssembly::makeLibraryData(LibraryRecords::fetch(context())); }
    static QStringList sources(const QList<Mac_LibraryEntry> &entries)
    {
        QStringList list;
        for (const Mac_LibraryEntry &entry : entries)
            list.append(entry.sourceWord);
        return list;
    }
    static QStringList ids(const QList<Mac_LibraryEntry> &entries)
    {
        QStringList list;
        for (const Mac_LibraryEntry &entry : entries)
            list.append(entry.id);
        return list;
    }
    static QString recentId(const RecentWord &word) { return QStringLiteral("recent-") + Record::uuidText(*word.id); }
    static QString savedId(const Word &word) { return QStringLiteral("saved-") + Record::uuidText(*word.id); }
    static Mac_LibraryEntry entryWithId(const QList<Mac_LibraryEntry> &entries, const QString &id)
    {
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const Mac_LibraryEntry &entry) { return entry.id == id; });
        EXPECT_NE(found, entries.end()) << id.toStdString();
        return found == entries.end() ? Mac_LibraryEntry() : *found;
    }

    FakeSpeechEngine *speechEngine = new FakeSpeechEngine;
    Mac_LibraryViewModel viewModel{std::make_unique<SpeechSynthesizer>(std::unique_ptr<SpeechEngine>(speechEngine))};
    LibraryActions actions{context(), WordController::shared(), viewModel};
};

} // namespace quillbox::test
