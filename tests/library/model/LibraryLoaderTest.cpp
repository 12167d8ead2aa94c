/*
 * Checks that a library read in the background yields the same records and entries as one made on
 * the calling thread, and how fetched records are held in memory. The loader tests start a read on
 * a store, wait for the finished signal and then take the result, which the loader hands out once.
 * The other tests call LibraryRecords::fetch directly and look at row limits, shared string
 * buffers and dates. Test records come from the fixture's helpers, which save before they return,
 * so a read started afterwards finds them in the store.
 */
#include "Quillbox/library/model/LibraryLoader.h"
#include "LibraryStoreFixture.h"
#include "Quillbox/platform/persistence/PersistentStore.h"
#include "Quillbox/store/BrindlexModel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

using namespace quillbox;

namespace {

class LibraryLoaderTest : public test::LibraryStoreFixture
{
protected:
    // The ids of the entries of both lists and the tag counts, to compare two assemblies.
    static QStringList loadedSummary(const LibraryData &data)
    {
        QStringList lines = ids(data.allEntries);
        lines.append(ids(data.savedEntries));
        // The facets go in by the order sortedFacets gives, so two summaries are equal only if the
        // entries, their order and each tag count agree.
        for (const QString &facet : LibraryDataAssembly::sortedFacets(data.tagCounts))
            lines.append(QStringLiteral("%1 %2").arg(facet).arg(data.tagCounts.value(facet)));
        return lines;
    }
};

TEST_F(LibraryLoaderTest, TheWorkerReadsAndAssemblesWhatTheGuiThreadWould)
{
    // Thirty saved words and two recent ones make 31 entries, not 32: the recent "word 3" has the
    // same words and languages as a saved one and counts as one entry with it. Its tag "Trip"
    // still shows in the tag counts.
    addSavedWords(30);
    addRecent({"word 3", "Wort 3"}, 40, QStringLiteral(R"(["Trip"])"));
    addRecent({"only recent", "nur neu"}, 41);
    LibraryLoader loader(LibraryEntryMemo::Details::leftStored);
    // Both spies are attached before start, so neither signal can be missed.
    QSignalSpy counted(&loader, &LibraryLoader::counted);
    QSignalSpy finished(&loader, &LibraryLoader::finished);
    loader.start(context().store());
    EXPECT_TRUE(loader.isLoading());
    ASSERT_TRUE(finished.wait(30'000));
    EXPECT_FALSE(loader.isLoading());
    // The counts come first.
    ASSERT_EQ(counted.size(), 1);
    const std::optional<LibraryCounts> counts = loader.takeCounts();
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->allCount(), 31);
    EXPECT_EQ(counts->tagCounts().value(QStringLiteral("Trip")), 1);

    const std::shared_ptr<LibraryLoader::Result> result = loader.takeResult();
    ASSERT_TRUE(result);
    EXPECT_FALSE(loader.takeResult()) << "a result is taken once";
    // The same fetch made on this thread is the yardstick for what the loader read.
    const LibraryRecords here = LibraryRecords::fetch(context());
    ASSERT_EQ(result->records.savedWords.size(), here.savedWords.size());
    ASSERT_EQ(result->records.recentWords.size(), here.recentWords.size());
    for (qsizetype i = 0; i < here.savedWords.size(); ++i)
        EXPECT_EQ(result->records.savedWords.at(i).objectId, here.savedWords.at(i).objectId);
    EXPECT_EQ(loadedSummary(result->data), loadedSummary(LibraryDataAssembly::makeLibraryData(here)));
    EXPECT_FALSE(result->data.isPartial);

    // The memo that made the entries comes along: an update over the same records keeps each one.
    const QList<LibraryEntryList::Listed> before = result->data.allEntries.listed();
    // The list copied above holds its own handles to the entries, so the old ones stay alive
    // through the update. An equal address below therefore means the same entry, not a new one
    // placed in freed memory.
    LibraryDataAssembly::updateLibraryData(result->data, result->records, result->memo);
    ASSERT_EQ(result->data.allEntries.listed().size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_EQ(result->data.allEntries.listed().at(i).get(), before.at(i).get());
}

TEST_F(LibraryLoaderTest, AStoreThatCannotBeOpenedGivesNoResult)
{
    // A folder is no database file.
    QTemporaryDir folder;
    PersistentStore unopened(folder.path(), BrindlexModel::entities(), BrindlexModel::migrations());
    LibraryLoader loader(LibraryEntryMemo::Details::leftStored);
    QSignalSpy finished(&loader, &LibraryLoader::finished);
    loader.start(unopened);
    // The finished signal comes even when the read failed, so whoever waits for it is not left
    // hanging; the failure shows as a null result.
    ASSERT_TRUE(finished.wait(30'000));
    EXPECT_FALSE(loader.takeResult());
}

TEST_F(LibraryLoaderTest, OnlyTheLastReadStartedIsReported)
{
    addSavedWords(5);
    LibraryLoader loader(LibraryEntryMemo::Details::leftStored);
    QSignalSpy finished(&loader, &LibraryLoader::finished);
    loader.start(context().store());
    // Written after the first read began: only a read started after the write is sure to hold it.
    addSaved({"late", "spät"}, 50);
    loader.start(context().store());
    ASSERT_TRUE(finished.wait(30'000));
    // The abandoned read has finished too by now, and has nothing more to report.
    QThreadPool::globalInstance()->waitForDone();
    // Waiting for the pool only ends the work. A signal queued from a worker reaches this thread
    // when its events are processed, so a second report would turn up here.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.size(), 1);
    const std::shared_ptr<LibraryLoader::Result> result = loader.takeResult();
    ASSERT_TRUE(result);
    // Five words and the late one: the result is that of the second read, since the first may have
    // missed the late word.
    EXPECT_EQ(result->records.savedWords.size(), 6);

    loader.start(context().store());
    // Cancelling ends the loading state at once, without waiting for the read to end. The spy's
    // count stays at 1 below because it still holds the report of the earlier read.
    loader.cancel();
    EXPECT_FALSE(loader.isLoading());
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.size(), 1) << "a cancelled read is never reported";
}

TEST_F(LibraryLoaderTest, AFetchWithALimitHoldsTheNewestRowsOfEachList)
{
    addSavedWords(4);
    addRecent({"a", "b"}, 10);
    struct Case {
        int limit;
        qsizetype saved;
        bool holdsEveryRow;
    };
    // There are four saved words and one recent one. Limit 2 cuts the saved list to two rows.
    // Limit 4 gives all four, but a list as long as its limit could have been cut, so it does not
    // count as complete. Limit 5 leaves both lists shorter than the limit, which proves that
    // nothing is missing.
    for (const Case c : {Case{2, 2, false}, Case{4, 4, false}, Case{5, 4, true}}) {
        SCOPED_TRACE(c.limit);
        const LibraryRecords records = LibraryRecords::fetch(context(), c.limit);
        ASSERT_EQ(records.savedWords.size(), c.saved);
        EXPECT_EQ(records.savedWords.first().sourceWord, QStringLiteral("word 3"));
        EXPECT_EQ(records.recentWords.size(), 1);
        EXPECT_EQ(records.holdsEveryRowWithin(c.limit), c.holdsEveryRow);
    }
}

TEST_F(LibraryLoaderTest, RepeatedCodesTagsAndFacetListsAreHeldOnce)
{
    // Words 3 and 1 are both "odd", words 2 and 0 both "even"; all are English to German.
    addSavedWords(4);
    const LibraryRecords records = LibraryRecords::fetch(context());
    ASSERT_EQ(records.savedWords.size(), 4);
    // Rows come newest first, so index 0 is word 3, index 1 is word 2 and index 2 is word 1.
    const Word &three = records.savedWords.at(0);
    const Word &one = records.savedWords.at(2);
    // These checks compare buffer addresses, not text: equal addresses mean that two strings share
    // one allocation. Reading through constData does not detach a shared string, so the check
    // itself changes nothing.
    EXPECT_EQ(three.userTagsJSON->constData(), one.userTagsJSON->constData());
    EXPECT_NE(three.userTagsJSON->constData(), records.savedWords.at(1).userTagsJSON->constData());
    EXPECT_EQ(three.sourceCode->constData(), records.savedWords.at(1).sourceCode->constData());
    EXPECT_EQ(three.targetCode->constData(), one.targetCode->constData());

    const LibraryData library = LibraryDataAssembly::makeLibraryData(records);
    const LibraryEntryList &saved = library.savedEntries;
    ASSERT_EQ(saved.size(), 4);
    EXPECT_TRUE(saved.at(0).userTags.isSharedWith(saved.at(2).userTags));
    EXPECT_TRUE(saved.keysAt(0).facets.isSharedWith(saved.keysAt(2).facets));
    EXPECT_FALSE(saved.keysAt(0).facets.isSharedWith(saved.keysAt(1).facets));
    // Entry 1 is word 2: its own tag comes first, then the names of its source and target
    // languages.
    EXPECT_EQ(saved.keysAt(1).facets, (QList<QString>{"even", "English", "German"}));
}

TEST_F(LibraryLoaderTest, FetchedDatesAreHeldInPlaceAndWrittenBackToTheMillisecond)
{
    // The fixture's dates fall on whole seconds, so milliseconds are added here; otherwise their
    // loss on the way to the store and back would go unnoticed.
    const QDateTime created = at(1).addMSecs(123);
    const QDateTime checked = at(2).addMSecs(456);
    Word word = addSaved({"house", "Haus"}, 1);
    word.createdAt = created;
    word.lastCheckedAt = checked;
    context().update(word);
    ASSERT_FALSE(context().save());
    addRecent({"tree", "Baum"}, 3);
    const LibraryRecords records = LibraryRecords::fetch(context());
    ASSERT_EQ(records.savedWords.size(), 1);
    ASSERT_EQ(records.recentWords.size(), 1);
    // A date held in place needs no heap block of its own.
    const auto heldInPlace = [](const std::optional<QDateTime> &date) { return date && date->timeSpec() == Qt::UTC; };
    const Word &fetched = records.savedWords.first();
    EXPECT_TRUE(heldInPlace(fetched.createdAt));
    EXPECT_TRUE(heldInPlace(fetched.lastCheckedAt));
    EXPECT_TRUE(heldInPlace(fetched.updatedAt));
    EXPECT_TRUE(heldInPlace(records.recentWords.first().createdAt));

    // Written back whole, as an action writes a record it read, and held as rewritten, as a window holds it.
    LibraryRecords rewritten;
    // Declared after the records the slot fills, the receiver is destroyed before them. That drops
    // the connection while they still exist.
    QObject receiver;
    QObject::connect(
        &context().store(), &PersistentStore::committed, &receiver,
        [&](const std::vector<PersistentStore::Change> &changes) { EXPECT_TRUE(rewritten.holdRewrites(changes)); });
    Word edited = fetched;
    edited.userTagsJSON = QStringLiteral(R"(["Reise"])");
    context().update(edited);
    // No events are processed between this save and the checks, so the commit has to be reported,
    // and the rewritten record held, while save runs.
    ASSERT_FALSE(context().save());
    const Word stored = context().fetch<Word>(FetchRequest().where(QStringLiteral("id"), *word.id)).objects.value(0);
    // Comparing milliseconds since the epoch tests the instant alone, whatever time spec the date
    // carries.
    EXPECT_EQ(stored.createdAt->toMSecsSinceEpoch(), created.toMSecsSinceEpoch());
    EXPECT_EQ(stored.lastCheckedAt->toMSecsSinceEpoch(), checked.toMSecsSinceEpoch());
    ASSERT_EQ(rewritten.savedWords.size(), 1);
    const Word &applied = rewritten.savedWords.first();
    EXPECT_EQ(applied.userTagsJSON, edited.userTagsJSON);
    EXPECT_EQ(applied.createdAt, created);
    EXPECT_TRUE(heldInPlace(applied.createdAt));
    EXPECT_TRUE(heldInPlace(applied.updatedAt));
}

} // namespace
