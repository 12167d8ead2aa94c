/*
 * Checks how stored rows become the library's two lists, tag counts and names, and how those are
 * brought up to date after a write. A full build with makeLibraryData is the reference.
 * updateLibraryData takes freshly fetched records and reuses entries through a memo, while
 * updateEntriesOf takes only the rows a commit rewrote and refuses when an entry might move, join
 * or sort differently. The LibraryData and its memo are carried together from step to step, so the
 * steps of a test depend on their order. The remaining tests cover filters, selection and dialog
 * texts.
 */
#include "LibraryStoreFixture.h"

#include <functional>
#include <tuple>

using namespace quillbox;

namespace {

// A write to a test's rows, and whether it keeps every row where and how the library lists it
// (false: the entries may join, list or sort differently).
struct RewriteStep {
    const char *name;
    // Leaves the save to the test, which needs the commit to come after the write and before its
    // checks.
    std::function<void()> write;
    bool keepsEveryPlace;
};

class LibraryDataAssemblyTest : public test::LibraryStoreFixture
{
protected:
    // Tags rewritten, which keeps every place: the joined saved word's, then the recent word's and a
    // library-only word's.
    static std::vector<RewriteStep> tagRewrites(RecentWord &house, Word &savedHouse, Word &tree)
    {
        // The steps refer to the caller's records, which must outlive the returned list. Each step
        // also changes those records, so a later one starts from what an earlier one left.
        return {
            {"the joined saved word's tags",
             [&savedHouse] {
                 savedHouse.userTagsJSON = QStringLiteral(R"(["Kunst","Haus"])");
                 context().update(savedHouse);
             },
             true},
            {"the recent word's tags and a library-only word's tags",
             [&house, &tree] {
                 // No value at all, which is how a record without tags is stored, so the recent
                 // word's own tag disappears from the joined entry.
                 house.userTagsJSON = std::nullopt;
                 tree.userTagsJSON = QStringLiteral(R"(["Reise"])");
                 context().update(house);
                 context().update(tree);
             },
             true},
        };
    }
};

// Enough to be decoded: an entry made from it has an analysis whose text is "A building.".
const QString analysis
    = QStringLiteral(R"({"translationExamples":[],"wordAnalysis":"A building.","possibleMeanings":[]})");

// Everything a rebuild shows of its entries, counts and names, to compare two rebuilds.
QStringList summary(const LibraryData &data)
{
    QStringList lines;
    // The pairs hold pointers, so neither list is copied. The scope goes into every line, which
    // keeps an entry of one list from passing for the same entry of the other.
    for (const auto &[scope, entries] : {std::pair{"all", &data.allEntries}, std::pair{"saved", &data.savedEntries}}) {
        for (const Mac_LibraryEntry &entry : *entries)
            lines.append(QStringLiteral("%1 %2 %3>%4 saved:%5 analysis:%6 tags:%7")
                             .arg(QLatin1String(scope), entry.id, entry.sourceWord, entry.targetWord)
                             .arg(entry.savedWordId.value_or(0))
                             .arg(entry.wordAnalysis().has_value())
                             .arg(entry.userTags.join(QLatin1Char(','))));
    }
    // Sorted because the order of a hash may differ between two equal libraries.
    for (const QString &facet : LibraryDataAssembly::sortedFacets(data.tagCounts))
        lines.append(QStringLiteral("count %1 %2").arg(facet).arg(data.tagCounts.value(facet)));
    lines.append(QStringLiteral("names ") + QStringList(data.tagNames).join(QLatin1Char(',')));
    return lines;
}

TEST_F(LibraryDataAssemblyTest, AnEmptyStoreGivesNothing)
{
    const LibraryData empty = data();
    EXPECT_TRUE(empty.allEntries.isEmpty());
    EXPECT_TRUE(empty.savedEntries.isEmpty());
    EXPECT_TRUE(empty.tagCounts.isEmpty());
    EXPECT_TRUE(empty.tagNames.isEmpty());
    // An id that no entry has gives no selection, not a failure.
    EXPECT_EQ(LibraryDataAssembly::selectedEntry({}, QStringLiteral("recent-x")), std::nullopt);
    EXPECT_EQ(LibraryDataAssembly::tagFilterLabel({}), "Tag");
}

TEST_F(LibraryDataAssemblyTest, OneTranslationIsOneEntryInAllWhateverRecordsItHas)
{
    // house: two recent words and one saved word; tree: two saved words and one recent word;
    // sun: two saved words and no recent word; moon: a saved word without a key.
    addRecent({"house", "Haus"}, 1, QStringLiteral(R"(["Reise"])"));
    const RecentWord newestHouse = addRecent({"house", "Haus"}, 5);
    const Word savedHouse = addSaved({"house", "Haus"}, 2, QStringLiteral(R"(["reise","Kunst"])"), analysis);
    // The newer word is added first, so joining the older one cannot be a result of the order of
    // adding.
    const Word newerTree = addSaved({"tree", "Baum"}, 9);
    const Word olderTree = addSaved({"tree", "Baum"}, 3);
    const RecentWord tree = addRecent({"tree", "Baum"}, 4);
    const Word sunA = addSaved({"sun", "Sonne"}, 6);
    const Word sunB = addSaved({"sun", "Sonne"}, 7);
    const Word moon = addSaved({"", "Mond"}, 8);

    // All is sunB at 7, sunA at 6, house at 5 and tree at 4. The saved tree word at 9 is missing
    // from it because a recent word stands for that key and joins the other saved word. The word
    // at 8 has no key and appears in Saved only.
    const LibraryData library = data();
    // Newest first; the newest recent word of a key stands for it.
    EXPECT_EQ(ids(library.allEntries),
              (QStringList{savedId(sunB), savedId(sunA), recentId(newestHouse), recentId(tree)}));
    const Mac_LibraryEntry house = library.allEntries.at(2);
    // A joined entry is dated by its recent word, 5, and not by the saved word's 2.
    EXPECT_EQ(house.createdAt, at(5));
    EXPECT_EQ(house.savedWordId, savedHouse.objectId);
    // The analysis was stored with the saved word alone, so it can only have come through the
    // join.
    ASSERT_TRUE(house.wordAnalysis());
    // The entry shows the newest recent word's tags with the saved word's.
    EXPECT_EQ(house.userTags, (QList<QString>{"reise", "Kunst"}));
    // Two saved words of a key: the entry in All joins the older one.
    EXPECT_EQ(library.allEntries.at(3).savedWordId, olderTree.objectId);

    // Saved lists every saved word in the order of the fetch, the keyless one too.
    EXPECT_EQ(ids(library.savedEntries),
              (QStringList{savedId(newerTree), savedId(moon), savedId(sunB), savedId(sunA), savedId(olderTree),
                           savedId(savedHouse)}));
}

TEST_F(LibraryDataAssemblyTest, AnUpdatedLibraryEqualsAFreshOneAfterEachChange)
{
    RecentWord house = addRecent({"house", "Haus"}, 5, QStringLiteral(R"(["Reise"])"));
    Word savedHouse = addSaved({"house", "Haus"}, 2, QStringLiteral(R"(["Kunst"])"), analysis);
    Word tree = addSaved({"tree", "Baum"}, 3);
    addRecent({"sun", "Sonne"}, 4);
    // Writes and commits one record. The records are the test's own values, so a change to one
    // reaches the store only through this.
    const auto save = [](auto &record) {
        context().update(record);
        EXPECT_FALSE(context().save());
    };

    struct Step {
        const char *name;
        std::function<void()> change;
    };
    // Each step works on the rows the steps before it left, and only the first finds the library
    // as it was built.
    const Step steps[] = {
        {"nothing changed", [] {}},
        // The recent word is as it was; only the saved word it joins changed.
        {"the joined saved word's tags",
         [&] {
             savedHouse.userTagsJSON = QStringLiteral(R"(["Kunst","Haus"])");
             save(savedHouse);
         }},
        {"a saved word's text, which leaves its key",
         [&] {
             tree.targetWord = QStringLiteral("Baumstamm");
             save(tree);
         }},
        {"a recent word now of another translation",
         [&] {
             // The saved word it used to join is left without a recent word and has to appear in
             // All as an entry of its own.
             house.targetWord = QStringLiteral("Häuschen");
             save(house);
         }},
        {"a new saved word that a recent word joins",
         [] {
             // The recent word's row stays the same, yet its entry changes, as it now has a saved
             // word. Reusing entries by the recent row alone would miss this.
             addSaved({"sun", "Sonne"}, 1);
         }},
        // Its tag "Reise" is on no other record: it leaves the counts and the names.
        {"the recent word with its own tag deleted",
         [&] {
             context().remove(house);
             EXPECT_FALSE(context().save());
         }},
        {"the joined saved word deleted",
         [&] {
             context().remove(savedHouse);
             EXPECT_FALSE(context().save());
         }},
    };
    // One data brought up to date step by step, its counts moved along with the entries.
    LibraryEntryMemo memo;
    // Starts empty, so the first step, which changes nothing, also tests the update that builds
    // everything.
    LibraryData updated;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // Both builds get the same records, so a difference can only come from the way they were
        // updated.
        const LibraryRecords records = LibraryRecords::fetch(context());
        LibraryDataAssembly::updateLibraryData(updated, records, memo);
        EXPECT_EQ(summary(updated), summary(LibraryDataAssembly::makeLibraryData(records)));
    }
}

TEST_F(LibraryDataAssemblyTest, WritesFollowedInPlaceReadAsTheFetchAfterThem)
{
    Word saved = addSaved({"house", "Haus"}, 2);
    RecentWord recent = addRecent({"house", "Haus"}, 5);
    const RecentWord other = addRecent({"tree", "Baum"}, 4);
    LibraryEntryMemo memo(LibraryEntryMemo::Details::leftStored);
    LibraryData updated;
    // The first full update. The updates in place below need entries that are already made.
    LibraryDataAssembly::updateLibraryData(updated, LibraryRecords::fetch(context()), memo);
    // What a window that holds no records gets of each write, and whether it could hold it.
    LibraryRecords rewritten;
    std::optional<bool> held;
    // Disconnected when the test ends; the store lives on.
    QObject receiver;
    // The signal arrives while save() runs, so the loop can read the result right after saving.
    QObject::connect(&context().store(), &PersistentStore::committed, &receiver,
                     [&](const std::vector<PersistentStore::Change> &changes) {
                         // Emptied first, so that nothing but this commit's rows can be in it.
                         rewritten = {};
                         held = rewritten.holdRewrites(changes);
                     });

    struct Step {
        const char *name;
        std::function<void()> write;
        // False: only a fetch gives the records as they are now.
        bool canApply;
    };
    // Only a rewrite that leaves each row in its place can be applied. The date goes from 5 to 1,
    // behind the other rows, and a deletion or insertion changes which rows there are.
    const Step steps[] = {
        {"tags of both records",
         [&] {
             saved.userTagsJSON = QStringLiteral(R"(["Reise"])");
             recent.userTagsJSON = QStringLiteral(R"(["Reise"])");
             context().update(saved);
             context().update(recent);
         },
         true},
        {"a deletion", [&] { context().remove(other); }, false},
        {"another date, which may move the row",
         [&] {
             recent.createdAt = at(1);
             context().update(recent);
         },
         false},
        {"an insertion",
         [&] {
             RecentWord added;
             context().insert(added);
         },
         false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // Cleared before each write, so that the check after the save tells a commit that was not
        // reported from one that could not be held.
        held.reset();
        step.write();
        ASSERT_FALSE(context().save());
        ASSERT_TRUE(held);
        // Records that could not be held are not passed on, so the entries are updated only from a
        // full set of rewritten rows.
        const bool applied
            = *held && LibraryDataAssembly::updateEntriesOf(updated, rewritten, memo, rewritten.objectIds());
        ASSERT_EQ(applied, step.canApply);
        const LibraryRecords fetched = LibraryRecords::fetch(context());
        if (step.canApply) {
            // The rows taken from the commit have to equal the fetched ones as a whole. A row the
            // fetch does not find gives no value and fails as well.
            for (const RecentWord &row : rewritten.recentWords)
                EXPECT_EQ(std::optional(row), fetched.recentWord(row.objectId));
            for (const Word &row : rewritten.savedWords)
                EXPECT_EQ(std::optional(row), fetched.savedWord(row.objectId));
            EXPECT_EQ(summary(updated), summary(LibraryDataAssembly::makeLibraryData(fetched)));
        }
        // Also run after a refused change, so that the entries match the store again before the
        // next step.
        LibraryDataAssembly::updateLibraryData(updated, fetched, memo);
    }
}

TEST_F(LibraryDataAssemblyTest, ARewriteInPlaceMakesAgainOnlyTheEntriesOfItsRecords)
{
    RecentWord house = addRecent({"house", "Haus"}, 5, QStringLiteral(R"(["Reise"])"));
    Word savedHouse = addSaved({"house", "Haus"}, 2, QStringLiteral(R"(["Kunst"])"), analysis);
    // Its own list names one tag twice: the tag counts once.
    Word tree = addSaved({"tree", "Baum"}, 3, QStringLiteral(R"(["Wald","Wald"])"));
    // Not written by any step. The address of its entry shows whether an update left the other
    // entries alone.
    const RecentWord sun = addRecent({"sun", "Sonne"}, 4);
    LibraryEntryMemo memo;
    LibraryData updated;
    LibraryDataAssembly::updateLibraryData(updated, LibraryRecords::fetch(context()), memo);
    // The rewritten rows alone, as a window holds them.
    std::optional<LibraryRecords> rewritten;
    // Declared after the records the lambda writes to, so it is destroyed first and the connection
    // ends before they do.
    QObject receiver;
    QObject::connect(&context().store(), &PersistentStore::committed, &receiver,
                     [&](const std::vector<PersistentStore::Change> &changes) {
                         // Makes new, empty records for each commit. Until the first one there are
                         // none, which the loop checks before use.
                         rewritten.emplace();
                         EXPECT_TRUE(rewritten->holdRewrites(changes));
                     });
    // Gives the address of the entry in the list and not a copy, as the checks below ask whether
    // it is the same object. An id that is not listed gives null.
    const auto entryOf = [&](const LibraryEntryList &entries, const QString &id) -> const Mac_LibraryEntry * {
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const Mac_LibraryEntry &entry) { return entry.id == id; });
        return found == entries.end() ? nullptr : &*found;
    };

    std::vector<RewriteStep> steps = tagRewrites(house, savedHouse, tree);
    // Comes last because the update is refused, which leaves the entries behind the store with
    // nothing here to bring them back in step.
    steps.push_back({"a text",
                     [&] {
                         tree.targetWord = QStringLiteral("Baumstamm");
                         context().update(tree);
                     },
                     false});
    for (const RewriteStep &step : steps) {
        SCOPED_TRACE(step.name);
        step.write();
        ASSERT_FALSE(context().save());
        ASSERT_TRUE(rewritten);
        // Taken before the update, to be compared with the address found after it.
        const Mac_LibraryEntry *untouched = entryOf(updated.allEntries, recentId(sun));
        ASSERT_EQ(LibraryDataAssembly::updateEntriesOf(updated, *rewritten, memo, rewritten->objectIds()),
                  step.keepsEveryPlace);
        if (!step.keepsEveryPlace)
            continue;
        EXPECT_EQ(summary(updated), summary(LibraryDataAssembly::makeLibraryData(LibraryRecords::fetch(context()))));
        // The other records' entries are the very ones made before.
        EXPECT_EQ(entryOf(updated.allEntries, recentId(sun)), untouched);
        // The library-only word's entry, made again or not, is still the one entry of both lists.
        const Mac_LibraryEntry *listedTree = entryOf(updated.allEntries, savedId(tree));
        // Two null pointers would be equal, so the entry has to be found before the comparison
        // means anything.
        ASSERT_TRUE(listedTree);
        EXPECT_EQ(listedTree, entryOf(updated.savedEntries, savedId(tree)));
    }
}

TEST_F(LibraryDataAssemblyTest, TheRewrittenRowsAloneRemakeTheirEntriesOnlyWhileEachKeepsItsPlace)
{
    RecentWord house = addRecent({"house", "Haus"}, 5, QStringLiteral(R"(["Reise"])"));
    Word savedHouse = addSaved({"house", "Haus"}, 2, QStringLiteral(R"(["Kunst"])"));
    Word tree = addSaved({"tree", "Baum"}, 3);
    addRecent({"sun", "Sonne"}, 4);
    LibraryEntryMemo memo(LibraryEntryMemo::Details::leftStored);
    LibraryData updated;
    // Made once. From here on, the entries change only through accepted updates in place.
    LibraryDataAssembly::updateLibraryData(updated, LibraryRecords::fetch(context()), memo);
    // What a window that holds no records gets of each write: the rewritten rows alone.
    LibraryRecords rewritten;
    QObject receiver;
    QObject::connect(&context().store(), &PersistentStore::committed, &receiver,
                     [&](const std::vector<PersistentStore::Change> &changes) {
                         rewritten = {};
                         EXPECT_TRUE(rewritten.holdRewrites(changes));
                     });

    std::vector<RewriteStep> steps = tagRewrites(house, savedHouse, tree);
    // These steps only change the test's records, and the loop writes all three of them after each
    // step. None may be applied: a date can move the row, a text of the recent word or of the
    // joined word can end the join, and the text of a word listed by itself is refused too.
    steps.insert(steps.end(),
                 {
                     {"a library-only word's text", [&] { tree.targetWord = QStringLiteral("Baumstamm"); }, false},
                     {"a library-only word's date", [&] { tree.createdAt = at(9); }, false},
                     {"the joined saved word's text, which is its key",
                      [&] { savedHouse.targetWord = QStringLiteral("Haus am See"); }, false},
                     {"the recent word's text", [&] { house.sourceWord = QStringLiteral("home"); }, false},
                     {"the recent word's date", [&] { house.createdAt = at(1); }, false},
                 });
    for (const RewriteStep &step : steps) {
        SCOPED_TRACE(step.name);
        // Copies for undoing a step that is refused. A step that is accepted keeps its change, and
        // the later ones build on it.
        const Word treeBefore = tree;
        const Word savedHouseBefore = savedHouse;
        const RecentWord houseBefore = house;
        step.write();
        context().update(tree);
        context().update(savedHouse);
        context().update(house);
        ASSERT_FALSE(context().save());
        // Taken before the attempt, since a refusal has to leave entries, counts and names exactly
        // as they were, with no part of the change applied.
        const QStringList before = summary(updated);
        EXPECT_EQ(LibraryDataAssembly::updateEntriesOf(updated, rewritten, memo, rewritten.objectIds()),
                  step.keepsEveryPlace);
        if (step.keepsEveryPlace) {
            EXPECT_EQ(summary(updated),
                      summary(LibraryDataAssembly::makeLibraryData(LibraryRecords::fetch(context()))));
            continue;
        }
        EXPECT_EQ(summary(updated), before) << "a refused update changes nothing";
        // Written back, so that each step starts from the same rows.
        tree = treeBefore;
        // A refused step left the entries alone, so once the old rows are written back, entries
        // and store agree again and no update is needed.
        savedHouse = savedHouseBefore;
        house = houseBefore;
        context().update(tree);
        context().update(savedHouse);
        context().update(house);
        ASSERT_FALSE(context().save());
    }
}

TEST_F(LibraryDataAssemblyTest, AWordListedInBothScopesIsOneEntry)
{
    const Word tree = addSaved({"tree", "Baum"}, 3, QStringLiteral(R"(["Wald"])"));
    // Puts a second entry in All, so the word has to be found by its id and not by its position.
    addRecent({"sun", "Sonne"}, 4);
    const LibraryData library = data();
    const auto inAll = std::find_if(library.allEntries.begin(), library.allEntries.end(),
                                    [&](const Mac_LibraryEntry &entry) { return entry.id == savedId(tree); });
    // Checked before the iterator is dereferenced below.
    ASSERT_NE(inAll, library.allEntries.end());
    ASSERT_EQ(library.savedEntries.size(), 1);
    // Compares addresses. Two entries with equal fields would not do: both lists have to refer to
    // the same object.
    EXPECT_EQ(&*inAll, &library.savedEntries.first());
}

TEST_F(LibraryDataAssemblyTest, ListedEntriesCanLeaveTheDetailsStoredUntilOneIsShown)
{
    Word house = addSaved({"house", "Haus"}, 2, std::nullopt, analysis);
    house.alternativesJSON = QStringLiteral(
        R"([{"translations":[{"normalizedTarget":"heim","displayTarget":"Heim","posTag":"NOUN","backTranslations":[]}]}])");
    context().update(house);
    ASSERT_FALSE(context().save());
    // Makes the entry in All one of a recent word that joins the saved word, while the entry in
    // Saved comes from the saved word itself. The details have to be found for both kinds.
    addRecent({"house", "Haus"}, 5);
    const LibraryRecords records = LibraryRecords::fetch(context());
    LibraryEntryMemo memo(LibraryEntryMemo::Details::leftStored);
    LibraryData listed;
    LibraryDataAssembly::updateLibraryData(listed, records, memo);
    // The reference: here the details are decoded while the entries are made.
    const LibraryData decoded = LibraryDataAssembly::makeLibraryData(records);

    for (const auto &[scope, entries, decodedEntries] :
         {std::tuple{"all", &listed.allEntries, &decoded.allEntries},
          std::tuple{"saved", &listed.savedEntries, &decoded.savedEntries}}) {
        SCOPED_TRACE(scope);
        ASSERT_EQ(entries->size(), 1);
        // An entry with its details left stored looks just like one that has none. Code that shows
        // an entry has to get it through withDetails first.
        EXPECT_FALSE(entries->first().wordAnalysis());
        EXPECT_TRUE(entries->first().alternatives().isEmpty());
        // Gives back a new entry with the details read from the records. The records must
        // therefore still hold the saved word behind the entry.
        const Mac_LibraryEntry shown = LibraryDataAssembly::withDetails(entries->first(), records);
        ASSERT_TRUE(shown.wordAnalysis());
        EXPECT_EQ(shown.wordAnalysis()->wordAnalysis, decodedEntries->first().wordAnalysis()->wordAnalysis);
        // The size comes first, so that two empty lists cannot pass as equal alternatives.
        ASSERT_EQ(shown.alternatives().size(), 1);
        EXPECT_EQ(shown.alternatives(), decodedEntries->first().alternatives());
    }
}

TEST_F(LibraryDataAssemblyTest, TheMemoMakesAgainTheEntryOfASavedWordThatReadsOtherwise)
{
    // Stays as added. Each case changes its own copy of this record in memory and writes nothing
    // to the store.
    const Word stored = addSaved({"house", "Haus"}, 2, QStringLiteral(R"(["Kunst"])"));
    using Details = LibraryEntryMemo::Details;
    struct Case {
        const char *name;
        std::function<void(Word &)> change;
        // Whether the entry made before is kept, by how the memo makes entries.
        bool keptWhenDecoded;
        bool keptWhenLeftStored;
    };
    // An entry may be kept only if nothing it was made from has changed. With the details left
    // stored, the analysis and the alternatives are not part of the entry, so a change to them
    // keeps it; when decoded they are, and it has to be made again. Key, date, text and tags count
    // in both ways.
    const Case cases[] = {
        {"nothing", [](Word &) {}, true, true},
        // Left stored, the analysis is decoded for the entry shown, from the records.
        {"the stored analysis", [](Word &word) { word.wordAnalysisJSON = analysis; }, false, true},
        {"the stored alternatives", [](Word &word) { word.alternativesJSON = QStringLiteral("[]"); }, false, true},
        {"the tags", [](Word &word) { word.userTagsJSON = QStringLiteral(R"(["Reise"])"); }, false, false},
        {"another key", [](Word &word) { word.pkey = QStringLiteral("another key"); }, false, false},
        // Without a key or a date of its own, the entry makes its own.
        {"no key", [](Word &word) { word.pkey.reset(); }, false, false},
        {"no date", [](Word &word) { word.createdAt.reset(); }, false, false},
        {"another date", [](Word &word) { word.createdAt = at(3); }, false, false},
        {"another text", [](Word &word) { word.targetWord = QStringLiteral("Heim"); }, false, false},
    };
    for (const Details details : {Details::decoded, Details::leftStored}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (details == Details::decoded ? " decoded" : " left stored"));
            // No recent words and one saved word, built by hand for each case, so a change does
            // not carry over into the next.
            LibraryRecords records{{}, {stored}};
            LibraryEntryMemo memo(details);
            LibraryData data;
            LibraryDataAssembly::updateLibraryData(data, records, memo);
            ASSERT_EQ(data.savedEntries.size(), 1);
            // Holds on to the entry made before the change, so that the second update can be
            // checked for having kept that one or made another.
            const LibraryEntryList::Listed before = data.savedEntries.listed().first();
            c.change(records.savedWords.first());
            LibraryDataAssembly::updateLibraryData(data, records, memo);

            ASSERT_EQ(data.savedEntries.size(), 1);
            EXPECT_EQ(data.savedEntries.listed().first() == before,
                      details == Details::decoded ? c.keptWhenDecoded : c.keptWhenLeftStored);
            const Mac_LibraryEntry &entry = data.savedEntries.first();
            // Made straight from the changed record without the memo, to show what the entry
            // should read now, whether it was kept or not.
            const std::optional<Mac_LibraryEntry> fresh
                = Mac_LibraryEntry::makeFromSaved(records.savedWords.first(), details);
            ASSERT_TRUE(fresh);
            EXPECT_EQ(entry.pkey, fresh->pkey);
            EXPECT_EQ(entry.targetWord, fresh->targetWord);
            EXPECT_EQ(entry.userTags, fresh->userTags);
            EXPECT_EQ(entry.wordAnalysis().has_value(), fresh->wordAnalysis().has_value());
            EXPECT_EQ(entry.alternatives(), fresh->alternatives());
            // Undated, each entry is dated by the moment it is made.
            EXPECT_EQ(entry.createdAt == before->entry.createdAt, records.savedWords.first().createdAt == at(2));
        }
    }
}

TEST_F(LibraryDataAssemblyTest, TagCountsAndNamesDescribeAllEntriesAcrossCaseAndAccents)
{
    addRecent({"house", "Haus"}, 1, QStringLiteral(R"(["Reise","café"])"));
    addSaved({"house", "Haus"}, 1, QStringLiteral(R"(["reise","Kunst"])"));
    addSaved({"gato", "Katze", "es"}, 2, QStringLiteral(R"(["Reise","cafe\u0301"])"));
    addSaved({"x", "y", "qq", "de"}, 3, QStringLiteral(R"(["German"])"));
    // A word without a key counts nowhere.
    addSaved({"", "leer"}, 4, QStringLiteral(R"(["hidden"])"));

    const LibraryData library = data();
    // German counts three entries: house and gato by their target language, and the third by both
    // its language and its tag, once. The house entry has "Reise" and "reise" from its two
    // records, which is one tag, so with gato "Reise" comes to two. A code without a known name is
    // shown in upper case, so "qq" becomes "QQ".
    const QHash<QString, int> expected{
        {"English", 1}, {"Spanish", 1}, {"German", 3}, {"QQ", 1}, {"Reise", 2}, {"café", 2}, {"Kunst", 1},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(library.tagCounts.value(it.key()), it.value());
    }
    // Asked with contains, as value() would give 0 both for a missing name and for one listed with
    // no entries.
    EXPECT_FALSE(library.tagCounts.contains("hidden"));
    // Code-point order: upper case first; decomposed and composed spellings are one name.
    EXPECT_EQ(library.tagNames, (QList<QString>{"German", "Kunst", "Reise", "café"}));
    // Beyond U+FFFF too: a surrogate pair sorts after U+FF21, as its code point does.
    EXPECT_EQ(LibraryDataAssembly::sortedFacets({{"\U0001F600", 1}, {"\uFF21", 1}, {"Z", 1}}),
              (QList<QString>{"Z", "\uFF21", "\U0001F600"}));
}

TEST_F(LibraryDataAssemblyTest, TheVisibleEntriesFollowScopeTagFilterAndSearch)
{
    addRecent({"house", "Haus"}, 5, QStringLiteral(R"(["Reise"])"));
    addSaved({"house", "Haus"}, 1);
    addRecent({"Greenhouse", "Gewächshaus"}, 4);
    addSaved({"gato", "Katze", "es"}, 3, QStringLiteral(R"(["Tiere"])"));
    addSaved({"zzz", "ZZZ", "xx"}, 2);

    struct Case {
        const char *name;
        LibraryFilter filter;
        QStringList sources;
    };
    // In All the order is house at 5, Greenhouse at 4, gato at 3 and zzz at 2. In Saved house
    // comes last, because there it has the saved word's date, 1. Searches are trimmed and ignore
    // case, so " HAUS\n" finds "Haus" and also the end of "Gewächshaus". A tag filter and a search
    // must both match.
    const Case cases[] = {
        {"saved", {Mac_LibraryScope::saved, {}, {}}, {"gato", "zzz", "house"}},
        {"all", {Mac_LibraryScope::all, {}, {}}, {"house", "Greenhouse", "gato", "zzz"}},
        // The recent word's tag is on the joined entry in All, not on the saved word.
        {"user tag", {Mac_LibraryScope::all, {"Reise"}, {}}, {"house"}},
        {"user tag in saved", {Mac_LibraryScope::saved, {"Reise"}, {}}, {}},
        {"any of two", {Mac_LibraryScope::all, {"Reise", "Tiere"}, {}}, {"house", "gato"}},
        {"language name", {Mac_LibraryScope::all, {"Spanish"}, {}}, {"gato"}},
        {"unknown code upper-cased", {Mac_LibraryScope::saved, {"XX"}, {}}, {"zzz"}},
        {"tags are exact", {Mac_LibraryScope::all, {"reise"}, {}}, {}},
        {"search in either text, any case", {Mac_LibraryScope::all, {}, " HAUS\n"}, {"house", "Greenhouse"}},
        {"search a part", {Mac_LibraryScope::all, {}, "ÄCHS"}, {"Greenhouse"}},
        {"search the target", {Mac_LibraryScope::all, {}, "katz"}, {"gato"}},
        {"spaces only", {Mac_LibraryScope::all, {}, "   "}, {"house", "Greenhouse", "gato", "zzz"}},
        {"tag and search", {Mac_LibraryScope::all, {"English"}, "green"}, {"Greenhouse"}},
    };
    const LibraryData library = data();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sources(LibraryDataAssembly::filteredEntries(library, c.filter)), c.sources);
    }
}

TEST_F(LibraryDataAssemblyTest, EqualDatesKeepTheHistoryBeforeTheLibrary)
{
    // All three have the same date and the recent word is added second. It still comes first, and
    // the two saved words keep the order in which they were added.
    addSaved({"b", "B"}, 1);
    addRecent({"a", "A"}, 1);
    addSaved({"c", "C"}, 1);
    EXPECT_EQ(sources(data().allEntries), (QStringList{"a", "b", "c"}));
}

TEST_F(LibraryDataAssemblyTest, TheSelectionFallsBackToTheFirstVisibleEntry)
{
    addSaved({"a", "A"}, 2);
    const Word b = addSaved({"b", "B"}, 1);
    // The word dated 2 is first and the word dated 1 second. The selected word is the second one,
    // so keeping it cannot be confused with falling back to the first.
    const QList<Mac_LibraryEntry> visible = data().savedEntries;
    struct Case {
        std::optional<QString> selected;
        std::optional<QString> reconciled;
    };
    const Case cases[] = {
        {savedId(b), savedId(b)},
        {std::nullopt, visible.first().id},
        {QStringLiteral("recent-gone"), visible.first().id},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selected.value_or("<none>").toStdString());
        EXPECT_EQ(LibraryDataAssembly::reconciledSelection(visible, c.selected), c.reconciled);
    }
    // With nothing visible there is nothing to fall back to, so even the id of a stored word is
    // dropped.
    EXPECT_EQ(LibraryDataAssembly::reconciledSelection({}, savedId(b)), std::nullopt);
}

TEST_F(LibraryDataAssemblyTest, DialogAndFilterTexts)
{
    using Target = Mac_LibrarySidebarTarget;
    EXPECT_EQ(LibraryDataAssembly::deleteDialogTitle(Target::all()), "Delete all translations?");
    EXPECT_EQ(LibraryDataAssembly::deleteDialogTitle(Target::saved()), "Delete saved translations?");
    EXPECT_EQ(LibraryDataAssembly::deleteDialogTitle(Target::tag("Reise")), "Delete Reise translations?");
    // Without a target the title still has a text.
    EXPECT_EQ(LibraryDataAssembly::deleteDialogTitle(std::nullopt), "Delete?");
    EXPECT_EQ(LibraryDataAssembly::deleteDialogMessage(Target::all()), "This action cannot be undone.");
    // A tag's dialog says that the words in a language of that name go too.
    EXPECT_EQ(
        LibraryDataAssembly::deleteDialogMessage(Target::tag("German")),
        "Saved words tagged or in the language \u201cGerman\u201d will be deleted. This action cannot be undone.");
    // A single tag is shown by its name, several by their number.
    EXPECT_EQ(LibraryDataAssembly::tagFilterLabel({"Reise"}), "Reise");
    EXPECT_EQ(LibraryDataAssembly::tagFilterLabel({"Reise", "Kunst", "German"}), "3 tags");
}

} // namespace
