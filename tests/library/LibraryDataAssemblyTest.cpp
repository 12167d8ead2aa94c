#include "LibraryStoreFixture.h"

using namespace quillbox;

namespace {

class LibraryDataAssemblyTest : public test::LibraryStoreFixture
{
};

const QString analysis
    = QStringLiteral(R"({"translationExamples":[],"wordAnalysis":"A building.","possibleMeanings":[]})");

TEST_F(LibraryDataAssemblyTest, AnEmptyStoreGivesNothing)
{
    const LibraryData empty = data();
    EXPECT_TRUE(empty.allEntries.isEmpty());
    EXPECT_TRUE(empty.savedEntries.isEmpty());
    EXPECT_TRUE(empty.tagCounts.isEmpty());
    EXPECT_TRUE(empty.tagNames.isEmpty());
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
    const Word newerTree = addSaved({"tree", "Baum"}, 9);
    const Word olderTree = addSaved({"tree", "Baum"}, 3);
    const RecentWord tree = addRecent({"tree", "Baum"}, 4);
    const Word sunA = addSaved({"sun", "Sonne"}, 6);
    const Word sunB = addSaved({"sun", "Sonne"}, 7);
    const Word moon = addSaved({"", "Mond"}, 8);

    const LibraryData library = data();
    // Newest first; the newest recent word of a key stands for it.
    EXPECT_EQ(ids(library.allEntries),
              (QStringList{savedId(sunB), savedId(sunA), recentId(newestHouse), recentId(tree)}));
    const Mac_LibraryEntry house = library.allEntries.at(2);
    EXPECT_EQ(house.createdAt, at(5));
    EXPECT_EQ(house.savedWordId, savedHouse.objectId);
    ASSERT_TRUE(house.wordAnalysis);
    // The entry shows the newest recent word's tags with the saved word's.
    EXPECT_EQ(house.userTags, (QList<QString>{"reise", "Kunst"}));
    // Two saved words of a key: the entry in All joins the older one.
    EXPECT_EQ(library.allEntries.at(3).savedWordId, olderTree.objectId);

    // Saved lists every saved word in the order of the fetch, the keyless one too.
    EXPECT_EQ(ids(library.savedEntries),
              (QStringList{savedId(newerTree), savedId(moon), savedId(sunB), savedId(sunA), savedId(olderTree),
                           savedId(savedHouse)}));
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
    const QHash<QString, int> expected{
        {"English", 1}, {"Spanish", 1}, {"German", 3}, {"QQ", 1}, {"Reise", 2}, {"café", 2}, {"Kunst", 1},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(library.tagCounts.value(it.key()), it.value());
    }
    EXPECT_FALSE(library.tagCounts.contains("hidden"));
    // Code-point order: upper case first; decomposed and composed spellings are one name.
    EXPECT_EQ(library.tagNames, (QList<QString>{"German", "Kunst", "Reise", "café"}));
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
    addSaved({"b", "B"}, 1);
    addRecent({"a", "A"}, 1);
    addSaved({"c", "C"}, 1);
    EXPECT_EQ(sources(data().allEntries), (QStringList{"a", "b", "c"}));
}

TEST_F(LibraryDataAssemblyTest, TheSelectionFallsBackToTheFirstVisibleEntry)
{
    addSaved({"a", "A"}, 2);
    const Word b = addSaved({"b", "B"}, 1);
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
    EXPECT_EQ(LibraryDataAssembly::reconciledSelection({}, savedId(b)), std::nullopt);
}

TEST_F(LibraryDataAssemblyTest, DialogAndFilterTexts)
{
    using Target = Mac_LibrarySidebarTarget;
    EXPECT_EQ(LibraryDataAssembly::deleteDialogTitle(Target::all()), "Delete all translations?");
    EXPECT_EQ(LibraryDataAssembly::deleteDialogTitle(Target::saved()), "Delete saved translations?");
    EXPECT_EQ(LibraryDataAssembly::deleteDialogTitle(Target::tag("Reise")), "Delete Reise translations?");
    EXPECT_EQ(LibraryDataAssembly::deleteDialogTitle(std::nullopt), "Delete?");
    EXPECT_EQ(LibraryDataAssembly::deleteDialogMessage(Target::all()), "This action cannot be undone.");
    // A tag's dialog says that the words in a language of that name go too.
    EXPECT_EQ(
        LibraryDataAssembly::deleteDialogMessage(Target::tag("German")),
        "Saved words tagged or in the language \u201cGerman\u201d will be deleted. This action cannot be undone.");
    EXPECT_EQ(LibraryDataAssembly::tagFilterLabel({"Reise"}), "Reise");
    EXPECT_EQ(LibraryDataAssembly::tagFilterLabel({"Reise", "Kunst", "German"}), "3 tags");
}

} // namespace
