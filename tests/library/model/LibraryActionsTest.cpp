/*
 * Runs the library's actions on real rows and checks what each one leaves in the store, the view
 * model and the cloud. A test adds recent and saved words, takes the entry from a fresh assembly,
 * calls an action, and then reads the rows again by id. Tag edits, saves and deletions also reach
 * the cloud, but later than the call returns, so a test waits until idle or spins on a condition
 * before it looks there. The selection, the scope and the pending deletion live in the view model
 * and must be set before the action that reads them.
 */
#include "LibraryStoreFixture.h"

#include "Quillbox/library/model/LibraryTags.h"
#include "Quillbox/store/RecentWordController.h"

using namespace quillbox;
using quillbox::test::awaitCloud;
using quillbox::test::spinUntil;

namespace {

// The records a test keeps are values from the moment they were added. An action changes the
// stored rows, not these values, so the helpers look everything up again.
class LibraryActionsTest : public test::LibraryStoreFixture
{
protected:
    // The id must be set, as it is dereferenced. With no matching row, value(0) gives a
    // default-constructed word instead of reading out of range.
    static std::optional<QString> tagsOf(const Word &word)
    {
        return context()
            .fetch<Word>(FetchRequest().where(QStringLiteral("id"), *word.id))
            .objects.value(0)
            .userTagsJSON;
    }
    static std::optional<QString> tagsOf(const RecentWord &word)
    {
        return context()
            .fetch<RecentWord>(FetchRequest().where(QStringLiteral("id"), *word.id))
            .objects.value(0)
            .userTagsJSON;
    }
    // Assembles the whole library on each call, so the entry shows the rows as they are now. An
    // entry kept from before an action is a snapshot and does not follow it.
    Mac_LibraryEntry allEntry(const RecentWord &word) { return entryWithId(data().allEntries, recentId(word)); }
    Mac_LibraryEntry savedEntry(const Word &word) { return entryWithId(data().savedEntries, savedId(word)); }
    // The ids of the history documents in the cloud.
    QSet<QString> history()
    {
        QSet<QString> ids;
        for (const CloudDocumentSnapshot &document :
             documentsOf(RecentWordCloudRepository::historyCollection(QStringLiteral("alice"))))
            ids.insert(document.reference().documentId());
        return ids;
    }
    // The library documents of a key, tombstones of deleted words left out.
    QList<CloudDocumentSnapshot> liveLibrary(const QString &pkey = QStringLiteral("en#house#de#Haus"))
    {
        // The query by key also finds documents of deleted words, as a deletion leaves the
        // document in place with a deletedAt field. Without the filter below, a deleted word would
        // still count as present.
        QList<CloudDocumentSnapshot> live;
        for (const CloudDocumentSnapshot &document :
             documentsOf(library().whereEqualTo(QStringLiteral("pkey"), pkey))) {
            if (!document.fields().contains("deletedAt"))
                live.append(document);
        }
        return live;
    }
};

TEST_F(LibraryActionsTest, AddingATagWritesEachRecordsOwnListUnlessTheEntryHasItInAnySpelling)
{
    const RecentWord recent = addRecent({"house", "Haus"}, 2, QStringLiteral(R"(["Reise"])"));
    const Word saved = addSaved({"house", "Haus"}, 1, QStringLiteral(R"(["Café"])"));
    // The cases run in order on the same two rows, so the expected lists and the revision build up
    // from one case to the next.
    struct Case {
        const char *tag;
        std::optional<QString> recentTags;
        std::optional<QString> savedTags;
        int revision;
    };
    // "reise" is on the recent word and "CAFE" matches the saved word's "Café", so neither is
    // written to any record, not even the one that lacks it, and the revision stays 0. "Kunst" is
    // new to both and goes to the end of each list. " Kunst" counts as another tag because addTag
    // does not trim; that happens in addTagFromQuery.
    const Case cases[] = {
        {"reise", R"(["Reise"])", R"(["Café"])", 0},
        {"CAFE", R"(["Reise"])", R"(["Café"])", 0},
        {"Kunst", R"(["Reise","Kunst"])", R"(["Café","Kunst"])", 1},
        {" Kunst", R"(["Reise","Kunst"," Kunst"])", R"(["Café","Kunst"," Kunst"])", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        // The entry is taken again in each round, since the check for an existing tag must see
        // what the round before wrote.
        actions.addTag(QString::fromUtf8(c.tag), allEntry(recent));
        EXPECT_EQ(tagsOf(recent), c.recentTags);
        EXPECT_EQ(tagsOf(saved), c.savedTags);
        // One call raises the revision by one although it writes two records, and a call that
        // writes nothing leaves it alone.
        EXPECT_EQ(viewModel.libraryRevision(), c.revision);
    }
    ASSERT_TRUE(waitUntilIdle());
    // The saved word's change went to the cloud library as well.
    const QList<CloudDocumentSnapshot> pushed = liveLibrary();
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(pushed.first().fields().value("userTags"), (CloudValue::Array{"Café", "Kunst", " Kunst"}));
}

TEST_F(LibraryActionsTest, RemovingATagDropsEverySpellingAndClearsAnEmptyList)
{
    const RecentWord recent = addRecent({"house", "Haus"}, 2, QStringLiteral(R"(["reise","Kunst"])"));
    const Word saved = addSaved({"house", "Haus"}, 1, QStringLiteral(R"(["Reise","REISE"])"));

    // Neither record has this tag, so nothing is written and no redraw is asked for through the
    // revision.
    actions.removeTag(QStringLiteral("Nichts"), allEntry(recent));
    EXPECT_EQ(viewModel.libraryRevision(), 0);

    // Case and accents are ignored: "réise" takes "reise" from the recent word and both "Reise"
    // and "REISE" from the saved word. The saved word's list is then empty and is stored as no
    // value, not as "[]".
    actions.removeTag(QStringLiteral("réise"), allEntry(recent));
    EXPECT_EQ(tagsOf(recent), R"(["Kunst"])");
    EXPECT_EQ(tagsOf(saved), std::nullopt);
    EXPECT_EQ(viewModel.libraryRevision(), 1);
}

TEST_F(LibraryActionsTest, AddingATypedTagTrimsItAndAddsNothingForBlanks)
{
    const Word saved = addSaved({"house", "Haus"}, 1);
    // addTagFromQuery takes its entry from the selection, so this has to come before the query is
    // run.
    viewModel.setSelectedEntryId(savedId(saved));
    viewModel.setAddTagQuery(QStringLiteral(" \t\n"));
    actions.addTagFromQuery();
    // A blank query is cleared like a used one, but writes no tag.
    EXPECT_TRUE(viewModel.addTagQuery().isEmpty());
    EXPECT_EQ(tagsOf(saved), std::nullopt);

    viewModel.setAddTagQuery(QStringLiteral("  neu \n"));
    actions.addTagFromQuery();
    EXPECT_TRUE(viewModel.addTagQuery().isEmpty());
    EXPECT_EQ(tagsOf(saved), R"(["neu"])");
}

TEST_F(LibraryActionsTest, AnUnreadableTagTextIsNeverOverwritten)
{
    // Valid JSON, but an object where a list of tags is expected. Such a text has to survive each
    // action below unchanged, since writing a new list would lose what it holds.
    const QString unreadable = QStringLiteral(R"({"tags":["Reise"]})");
    const RecentWord recent = addRecent({"house", "Haus"}, 2, unreadable);
    const Word saved = addSaved({"house", "Haus"}, 1, QStringLiteral(R"(["Kunst"])"));

    actions.addTag(QStringLiteral("neu"), allEntry(recent));
    EXPECT_EQ(tagsOf(recent), unreadable);
    // The unreadable list of one record does not stop the other record from taking the tag.
    EXPECT_EQ(tagsOf(saved), R"(["Kunst","neu"])");

    actions.removeTag(QStringLiteral("Reise"), allEntry(recent));
    EXPECT_EQ(tagsOf(recent), unreadable);

    // Unsaving carries the saved word's tags to a readable recent list only.
    actions.unsaveEntry(allEntry(recent));
    EXPECT_EQ(tagsOf(recent), unreadable);
    EXPECT_TRUE(data().savedEntries.isEmpty());
}

TEST_F(LibraryActionsTest, UnsavingKeepsTheSavedWordsTagsOnTheRecentWord)
{
    const RecentWord recent = addRecent({"house", "Haus"}, 2, QStringLiteral(R"(["Reise"])"));
    const Word saved = addSaved({"house", "Haus"}, 1, QStringLiteral(R"(["reise","Kunst"])"));
    // Never touched by the actions, so the last checks can show that only the one translation was
    // unsaved.
    const Word other = addSaved({"tree", "Baum"}, 0);

    // In the Saved scope the unsaved entry leaves the list, and so does its selection.
    viewModel.setSelectedEntryId(savedId(saved));
    actions.unsaveEntry(savedEntry(saved));
    EXPECT_EQ(viewModel.selectedEntryId(), std::nullopt);
    EXPECT_EQ(tagsOf(recent), R"(["Reise"])") << "a saved entry has no recent word to carry tags";
    // Lets the cloud work of the first unsave finish before the same translation is saved again.
    ASSERT_TRUE(waitUntilIdle());

    // Unsaved from All, the recent word takes the tags it lacked and keeps its selection.
    const Word again = addSaved({"house", "Haus"}, 1, QStringLiteral(R"(["reise","Kunst"])"));
    viewModel.setSelectedScope(Mac_LibraryScope::all);
    viewModel.setSelectedEntryId(recentId(recent));
    actions.unsaveEntry(allEntry(recent));
    // "reise" is already there as "Reise" and is skipped, so only "Kunst" is added.
    EXPECT_EQ(tagsOf(recent), R"(["Reise","Kunst"])");
    // In All the entry stays, as the recent word still stands for the translation; only its link
    // to a saved word is gone.
    EXPECT_EQ(viewModel.selectedEntryId(), recentId(recent));
    EXPECT_EQ(ids(data().savedEntries), QStringList{savedId(other)});
    EXPECT_EQ(allEntry(recent).savedWordId, std::nullopt);
    Q_UNUSED(again);
}

TEST_F(LibraryActionsTest, SavingAnEntryStoresOneNewWordWhichTheEntryThenJoins)
{
    const RecentWord recent = addRecent({"house", "Haus"}, 2, QStringLiteral(R"(["Reise"])"));
    // Taken before the first save, so it says that nothing is saved yet. The second saveEntry gets
    // the same outdated entry and must find the new word in the store.
    const Mac_LibraryEntry shown = allEntry(recent);
    actions.saveEntry(shown);
    // A second press on the entry as it was drawn before the first press saves nothing more.
    actions.saveEntry(shown);

    const LibraryData library = data();
    ASSERT_EQ(library.savedEntries.size(), 1);
    const Mac_LibraryEntry saved = library.savedEntries.first();
    EXPECT_EQ(saved.pkey, "en#house#de#Haus");
    // The new word starts with neither analysis nor tags. The recent word keeps its own tags, and
    // the entry in All shows them through the join.
    EXPECT_FALSE(saved.wordAnalysis());
    EXPECT_TRUE(saved.userTags.isEmpty());
    EXPECT_EQ(allEntry(recent).savedWordId, saved.savedWordId);
    EXPECT_EQ(allEntry(recent).userTags, QList<QString>{"Reise"});
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(liveLibrary().size(), 1);
}

TEST_F(LibraryActionsTest, DeletingAnEntryDeletesEveryRecordOfItsTranslation)
{
    const RecentWord older = addRecent({"house", "Haus"}, 1);
    const RecentWord newer = addRecent({"house", "Haus"}, 3);
    addSaved({"house", "Haus"}, 2);
    addSaved({"house", "Haus"}, 0);
    const RecentWord kept = addRecent({"tree", "Baum"}, 0);
    // The records are in the cloud as well.
    RecentWordController::save(older, context());
    RecentWordController::save(newer, context());
    RecentWordController::save(kept, context());
    for (const Word &word : context().fetch<Word>().objects)
        WordController::sendToCloud(context(), word);
    const QSet<QString> all{Record::uuidText(*older.id), Record::uuidText(*newer.id), Record::uuidText(*kept.id)};
    ASSERT_TRUE(waitUntilIdle());
    // The documents must have arrived before the deletion. Otherwise the later check for their
    // absence could pass just because they were never there.
    ASSERT_TRUE(spinUntil([&] { return history().contains(all) && !liveLibrary().isEmpty(); }));

    viewModel.setSelectedScope(Mac_LibraryScope::all);
    // Selects the very entry that is deleted, so that the selection has to move on to the
    // remaining one.
    viewModel.setSelectedEntryId(recentId(newer));
    // confirmEntryDelete deletes the entry held here and clears it afterwards.
    viewModel.setEntryPendingDelete(allEntry(newer));
    viewModel.setShowDeleteConfirmation(true);
    actions.confirmEntryDelete();

    // Nothing of the translation is left to bring it back, here or in the cloud.
    EXPECT_EQ(ids(data().allEntries), QStringList{recentId(kept)});
    EXPECT_TRUE(data().savedEntries.isEmpty());
    EXPECT_EQ(viewModel.entryPendingDelete(), std::nullopt);
    EXPECT_EQ(viewModel.selectedEntryId(), recentId(kept));
    // Only the three ids of this test are compared, so other documents in the same history
    // collection do not matter.
    EXPECT_TRUE(spinUntil(
        [&] { return (history() & all) == QSet<QString>{Record::uuidText(*kept.id)} && liveLibrary().isEmpty(); }));

    // Deleting the last visible entry clears the selection.
    actions.deleteEntry(allEntry(kept));
    EXPECT_EQ(viewModel.selectedEntryId(), std::nullopt);
}

TEST_F(LibraryActionsTest, DeletingASidebarTargetDeletesTheRecordsBehindIt)
{
    using Target = Mac_LibrarySidebarTarget;
    struct Case {
        const char *name;
        Target target;
        QStringList allSources;
        QStringList savedSources;
    };
    // Saved words are deleted when the name is one of their tags or languages. For "Spanish" that
    // is "gato" by its language and "house" by its tag, while the recent word "house" stays in
    // All. For "Reise" only the saved "tree" goes, though a recent word has that tag too.
    const Case cases[] = {
        {"all", Target::all(), {}, {}},
        {"saved keeps the history", Target::saved(), {"house", "Reise only in history"}, {}},
        // The tag and the language name are facets alike; a recent word's tag deletes nothing.
        {"tag", Target::tag("Reise"), {"house", "Reise only in history", "gato"}, {"gato", "house"}},
        {"language", Target::tag("Spanish"), {"house", "Reise only in history", "tree"}, {"tree"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store, so each starts by emptying it.
        CoreDataController::wipeUserScopedData();
        addRecent({"house", "Haus"}, 5);
        addRecent({"Reise only in history", "x"}, 4, QStringLiteral(R"(["Reise"])"));
        addSaved({"tree", "Baum"}, 3, QStringLiteral(R"(["Reise"])"));
        addSaved({"gato", "Katze", "es"}, 2);
        addSaved({"house", "Haus"}, 1, QStringLiteral(R"(["Spanish"])"));
        viewModel.setSidebarTargetPendingDelete(c.target);
        actions.confirmSidebarTargetDelete();
        const LibraryData library = data();
        EXPECT_EQ(sources(library.allEntries), c.allSources);
        EXPECT_EQ(sources(library.savedEntries), c.savedSources);
        EXPECT_FALSE(viewModel.isSidebarDeletePresented());
        // The scope is Saved here, so the selection lands on the first saved entry, or on none
        // when that list is empty.
        EXPECT_EQ(viewModel.selectedEntryId(),
                  library.savedEntries.isEmpty() ? std::nullopt
                                                 : std::optional<QString>(library.savedEntries.first().id));
    }
}

TEST_F(LibraryActionsTest, CancellingOrConfirmingWithoutATargetOnlyClearsIt)
{
    addSaved({"house", "Haus"}, 1);
    viewModel.setSidebarTargetPendingDelete(Mac_LibrarySidebarTarget::all());
    actions.cancelSidebarTargetDelete();
    EXPECT_FALSE(viewModel.isSidebarDeletePresented());
    // The cancelled target was everything. Had cancelling left it in place, this call would delete
    // the word.
    actions.confirmSidebarTargetDelete();
    EXPECT_EQ(data().savedEntries.size(), 1);
}

} // namespace
