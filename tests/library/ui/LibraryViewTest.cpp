/*
 * Drives the library view with simulated clicks, keys and pointer events, then checks the view
 * model's state, the widgets on screen and the stored records against one another. A typical test
 * adds records through the fixture, makes a view, changes something through a widget, the view
 * model or the actions, calls settle, and then reads the outcome. Dropdowns, dialogs and cards
 * come and go with that state, so tests ask their parent widget for them again after a change.
 * Delays and ages run on the fixture's clock, which tests move by hand. Rows, chips, the sync
 * footer and the add-tag dropdown's height are also tested without a library view.
 */
#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/insight/ui/Mac_AlternativesView.h"
#include "Quillbox/insight/ui/Mac_UsageExamplesView.h"
#include "Quillbox/library/model/LibraryActions.h"
#include "Quillbox/library/model/LibraryAddTagMenu.h"
#include "Quillbox/library/model/Mac_LibraryViewModel.h"
#include "Quillbox/library/ui/LibraryDetailTextBlock.h"
#include "Quillbox/library/ui/LibraryEntryListModel.h"
#include "Quillbox/library/ui/LibraryEntryListView.h"
#include "Quillbox/library/ui/Mac_DismissableOverlay.h"
#include "Quillbox/library/ui/Mac_LibraryAddTagDropdown.h"
#include "Quillbox/library/ui/Mac_LibraryChip.h"
#include "Quillbox/library/ui/Mac_LibraryChipStyle.h"
#include "Quillbox/library/ui/Mac_LibraryDetailPane.h"
#include "Quillbox/library/ui/Mac_LibraryDetailTagsEditor.h"
#include "Quillbox/library/ui/Mac_LibraryDropdownRow.h"
#include "Quillbox/library/ui/Mac_LibraryListColumn.h"
#include "Quillbox/library/ui/Mac_LibraryRow.h"
#include "Quillbox/library/ui/Mac_LibrarySidebar.h"
#include "Quillbox/library/ui/Mac_LibrarySidebarButton.h"
#include "Quillbox/library/ui/Mac_LibrarySyncFooter.h"
#include "Quillbox/library/ui/Mac_LibraryTagFilterDropdown.h"
#include "Quillbox/store/WordCloudSyncStatus.h"
#include "library/ui/LibraryViewFixture.h"
#include "support/DrawnText.h"
#include "support/SpinUntil.h"

#include <QClipboard>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>

#include <functional>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

// Adds nothing to the fixture; it gives the suite its name, while helpers such as addSaved,
// makeView, settle and the clock come from the base class.
class LibraryViewTest : public test::LibraryViewFixture
{
};

TEST_F(LibraryViewTest, AClickBesideTheOpenTagFilterClosesItAndSelectsNoRow)
{
    // The number orders the records: the higher one is newer and is listed first. So "one" is row
    // 0 and selected at the start, and "two" is row 1, the row a stray click would select.
    addSaved({QStringLiteral("one"), QStringLiteral("eins")}, 2, QStringLiteral("[\"A\"]"));
    addSaved({QStringLiteral("two"), QStringLiteral("zwei")}, 1);
    const std::unique_ptr<Mac_LibraryView> view = makeView();
    Mac_LibraryViewModel &vm = view->viewModel();
    const std::optional<QString> selected = vm.selectedEntryId();
    ASSERT_TRUE(selected);

    // Opened by a click on the chip rather than through the view model, so the chip's own wiring
    // is covered too.
    QTest::mouseClick(view->listColumn()->tagFilterChip(), Qt::LeftButton);
    settle(*view);
    ASSERT_TRUE(vm.isTagFilterOpen());
    ASSERT_TRUE(view->listColumn()->tagFilterDropdown());
    // The second row lies under the catcher, right of the dropdown.
    LibraryEntryListView *list = view->listColumn()->list();
    QWidget *catcher = view->listColumn()->clickCatcher();
    // x comes from the catcher, 4 pixels in from its right edge, and y from the middle of row 1.
    // The row's rectangle is in viewport coordinates, so it is mapped to the column, in which the
    // catcher's geometry is given.
    const QPoint onSecondRow(catcher->geometry().right() - 4,
                             list->viewport()->mapTo(view->listColumn(), list->rowRect(1).center()).y());
    // Guards the premise: if a layout change moved this point off the catcher, the checks below
    // would say nothing about a click that the catcher has to take.
    ASSERT_TRUE(catcher->geometry().contains(onSecondRow));
    QTest::mouseClick(catcher, Qt::LeftButton, {}, catcher->mapFrom(view->listColumn(), onSecondRow));
    settle(*view);
    EXPECT_FALSE(vm.isTagFilterOpen());
    // Had the click gone through to the list, the selection would now be "two".
    EXPECT_EQ(vm.selectedEntryId(), selected);
    EXPECT_FALSE(view->listColumn()->tagFilterDropdown());
}

TEST_F(LibraryViewTest, ATagTypedInTheAddTagDropdownIsAddedAndAClickBesideItDismissesIt)
{
    // The same pair of texts goes into the history and into the saved words, so the one entry
    // shown stands for two records and a tag has to be written to both.
    const RecentWord recent = addRecent({QStringLiteral("house"), QStringLiteral("Haus")}, 2);
    const Word saved = addSaved({QStringLiteral("house"), QStringLiteral("Haus")}, 1);
    const std::unique_ptr<Mac_LibraryView> view = makeView();
    Mac_LibraryViewModel &vm = view->viewModel();
    vm.setSelectedScope(Mac_LibraryScope::all);
    settle(*view);
    Mac_LibraryDetailPane *pane = view->detailPane();

    // Returns the dropdown that the pane holds after the click. A pointer from an earlier opening
    // must not be reused, because the pane gives up its dropdown on closing.
    const auto open = [&] {
        QTest::mouseClick(pane->tagsEditor()->addTagButton(), Qt::LeftButton);
        settle(*view);
        EXPECT_TRUE(vm.isAddTagDropdownOpen());
        return pane->addTagDropdown();
    };
    Mac_LibraryAddTagDropdown *dropdown = open();
    ASSERT_TRUE(dropdown);
    // Qt gives a widget keyboard focus only in the active window, so the window has to be active
    // before the focus checks mean anything.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // The focus arrives after a delay on the fixture's clock: it is not there while the clock
    // stands still, and it is there once 20 ms have passed.
    EXPECT_FALSE(dropdown->isSearchFocused());
    clock.advance(std::chrono::milliseconds(20));
    EXPECT_TRUE(dropdown->isSearchFocused()) << "typing goes straight into the field";
    QTest::keyClicks(dropdown->searchField(), QStringLiteral("  Trip "));
    // The query keeps the spaces as typed. Trimming happens when the tag is added, so "  Trip " is
    // the query here and "Trip" is what the records hold below.
    EXPECT_EQ(vm.addTagQuery(), QStringLiteral("  Trip "));
    QTest::keyClick(dropdown->searchField(), Qt::Key_Return);
    settle(*view);
    EXPECT_FALSE(vm.isAddTagDropdownOpen());
    EXPECT_TRUE(vm.addTagQuery().isEmpty());
    EXPECT_FALSE(pane->addTagDropdown());
    // Written into both records, trimmed, and shown as a removable chip.
    const LibraryRecords records = LibraryRecords::fetch(context());
    EXPECT_EQ(records.recentWord(recent.objectId)->userTagsJSON, std::optional<QString>(QStringLiteral("[\"Trip\"]")));
    EXPECT_EQ(records.savedWord(saved.objectId)->userTagsJSON, std::optional<QString>(QStringLiteral("[\"Trip\"]")));
    // Two records carry the tag, yet the entry shows it once.
    ASSERT_EQ(pane->tagsEditor()->tagButtons().size(), 1);

    // A query typed and then a click beside the dropdown: closed, the query gone, nothing added.
    dropdown = open();
    ASSERT_TRUE(dropdown);
    QTest::keyClicks(dropdown->searchField(), QStringLiteral("Other"));
    Mac_DismissableOverlay *overlay = pane->addTagDropdownOverlay();
    // Two pixels in from the overlay's bottom right corner. The check that follows makes sure the
    // dropdown does not reach that far, as a click on the dropdown itself would not test
    // dismissal.
    const QPoint beside(overlay->width() - 2, overlay->height() - 2);
    ASSERT_FALSE(dropdown->geometry().contains(beside));
    QTest::mouseClick(overlay, Qt::LeftButton, {}, beside);
    settle(*view);
    EXPECT_FALSE(vm.isAddTagDropdownOpen());
    EXPECT_TRUE(vm.addTagQuery().isEmpty());
    // Still the one tag from the first half: "Other" was typed but not confirmed with Return.
    EXPECT_EQ(LibraryRecords::fetch(context()).recentWord(recent.objectId)->userTagsJSON,
              std::optional<QString>(QStringLiteral("[\"Trip\"]")));
}

TEST_F(LibraryViewTest, RowsShowTheLanguageAndAtMostThreeChipsAndABookmarkOnlyWhenSaved)
{
    // One entry's tags and saved state, with the complete list of chips its row must show, in
    // order.
    struct Case {
        QList<QString> tags;
        bool isSaved;
        QStringList chips;
    };
    // The language takes the first chip and at most two tags follow; the remaining tags are
    // counted in a last chip. With a, b, c and d, the first two are shown and the other two become
    // "+2".
    const Case cases[] = {
        {{}, false, {QStringLiteral("German")}},
        {{QStringLiteral("a"), QStringLiteral("b")},
         true,
         {QStringLiteral("German"), QStringLiteral("a"), QStringLiteral("b")}},
        {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
         true,
         {QStringLiteral("German"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("+1")}},
        {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")},
         false,
         {QStringLiteral("German"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("+2")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chips.join(u' ').toStdString());
        Mac_LibraryEntry entry;
        // The same id is passed to make as the selected one below, which is why the row must come
        // out selected.
        entry.id = QStringLiteral("recent-1");
        entry.targetCode = QStringLiteral("de");
        entry.userTags = c.tags;
        entry.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        // An entry counts as saved by having an id here at all, whatever its value, so a default
        // one is enough.
        if (c.isSaved)
            entry.savedWordId = ObjectId{};
        const Mac_LibraryRow row = Mac_LibraryRow::make(entry, QStringLiteral("recent-1"), false);
        EXPECT_TRUE(row.isSelected);
        EXPECT_EQ(row.chipTitles(), c.chips);
        // An empty rectangle stands for "no unsave button", so it must be empty exactly when the
        // entry is not saved.
        EXPECT_EQ(row.unsaveButtonRect(QRectF(0, 0, 300, Mac_LibraryRow::height())).isEmpty(), !c.isSaved);
    }
    // Without a date (never so in the store) the age reads as now.
    Mac_LibraryEntry unknown;
    // A code without a language name falls back to the code itself in capitals, so "xx" gives the
    // chip "XX".
    unknown.targetCode = QStringLiteral("xx");
    const Mac_LibraryRow row = Mac_LibraryRow::make(unknown, std::nullopt, false);
    EXPECT_EQ(row.chipTitles(), QStringList{QStringLiteral("XX")});
    EXPECT_EQ(row.relativeCreatedAt, QStringLiteral("0 seconds ago"));
}

TEST_F(LibraryViewTest, TheSyncFooterFollowsTheSharedStatus)
{
    // Declared before the footer, which is built on it: locals are destroyed in reverse order, so
    // the status outlives the footer.
    WordCloudSyncStatus status;
    Mac_LibrarySyncFooter footer(status);
    // One change to the shared status and what the footer must show straight after it.
    struct Step {
        std::function<void()> move;
        QString text;
        bool spinner;
        QString help;
    };
    // The order matters, as the steps build on one status. Two operations begin; the first to end
    // fails, and the failure shows although the second has not ended; then the second finishes and
    // the footer turns to "Synced".
    const Step steps[] = {
        {[] {}, QStringLiteral("Not synced"), false, QStringLiteral("Firebase sync has not run yet.")},
        {[&] { status.beginOperation(); }, QStringLiteral("Syncing"), true,
         QStringLiteral("Syncing Library with Firebase.")},
        {[&] { status.beginOperation(); }, QStringLiteral("Syncing"), true,
         QStringLiteral("Syncing Library with Firebase.")},
        {[&] { status.failOperation(QStringLiteral("Keine Verbindung.")); }, QStringLiteral("Sync failed"), false,
         QStringLiteral("Keine Verbindung.")},
        {[&] {
             // The finish comes before the clock moves, so the sync is one minute old when the
             // help text is made. The other way round it would have no age.
             status.finishOperation();
             clock.advance(1min);
         },
         QStringLiteral("Synced"), false, QStringLiteral("Last synced 1 minute ago.")},
        {[&] { status.markUnavailable(); }, QStringLiteral("Not synced"), false,
         QStringLiteral("Firebase sync is unavailable until the user is signed in.")},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.text.toStdString());
        step.move();
        EXPECT_EQ(footer.text(), step.text);
        EXPECT_EQ(footer.isSpinnerShown(), step.spinner);
        // The help text is worked out from the state alone, not from the footer, so it is checked
        // against the same status the footer follows.
        EXPECT_EQ(Mac_LibrarySyncFooter::syncStatusHelp(status.state()), step.help);
    }
}

TEST_F(LibraryViewTest, DatesAndCountsAreInTheUsersLocale)
{
    addSampleLibrary();
    // The default locale is global to the process. The guard takes a copy before the loop changes
    // it and puts it back on leaving the test, also when an ASSERT returns early.
    const auto restore = qScopeGuard([userLocale = QLocale()] { QLocale::setDefault(userLocale); });
    struct Case {
        const char *locale;
        const char *count;
        const char *lastSynced;
    };
    // The words "Last synced" stay English in both cases; the age and the digits of the count are
    // what follow the locale.
    for (const Case c : {Case{"de_DE", "2", "Last synced vor 1 Minute."},
                         Case{"ar_EG", "\u0662",
                              "Last synced \u0642\u0628\u0644 \u062f\u0642\u064a\u0642\u0629 "
                              "\u0648\u0627\u062d\u062f\u0629."}}) {
        SCOPED_TRACE(c.locale);
        // Set before the view is made, so that the labels of this pass are written under this
        // locale. Each pass makes a view of its own.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        const std::unique_ptr<Mac_LibraryView> view = makeView();
        EXPECT_EQ(view->listColumn()->countLabel()->text(), QString::fromUtf8(c.count));
        const QList<Mac_LibrarySidebarButton *> rows = view->sidebar()->rows();
        ASSERT_FALSE(rows.isEmpty());
        const QString heard = QString::fromUtf8(c.count) + QStringLiteral(" entries");
        EXPECT_EQ(rows.first()->accessibleDescription(), heard) << "the row's count as heard";
        EXPECT_EQ(view->listColumn()->countLabel()->accessibleName(), heard) << "the list's count as heard";
        // Sixty seconds before the fixture's present, hence one minute in either language.
        EXPECT_EQ(Mac_LibrarySyncFooter::syncStatusHelp(WordCloudSyncState::synced(clock.now().addSecs(-60))),
                  QString::fromUtf8(c.lastSynced));
    }
}

} // namespace

namespace {

using LibraryWindowTest = LibraryViewTest;

// The suite's name is an alias of LibraryViewTest: the tests from here on use the same fixture but
// are reported as a suite of their own.
TEST_F(LibraryWindowTest, AnotherSelectionScopeOrStoreChangeKeepsTheWindowConsistent)
{
    const Word older = addSaved({QStringLiteral("tree"), QStringLiteral("Baum")}, 1, QStringLiteral("[\"Wood\"]"));
    const Word newer = addSaved({QStringLiteral("house"), QStringLiteral("Haus")}, 2);
    const std::unique_ptr<Mac_LibraryView> view = makeView();
    Mac_LibraryViewModel &vm = view->viewModel();
    // With nothing chosen yet, the newest entry is the selected one.
    EXPECT_EQ(vm.selectedEntryId(), savedId(newer));

    // Selecting another row closes the add-tag dropdown, empties its query and drops a swapped text.
    vm.setAddTagDropdownOpen(true);
    // Three pieces of state that belong to the selected entry are set together, so that a single
    // click on another row has to clear them all.
    vm.setAddTagQuery(QStringLiteral("wo"));
    vm.setDetailTargetTextOverride(QStringLiteral("Gebäude"));
    settle(*view);
    ASSERT_TRUE(view->detailPane()->addTagDropdown());
    LibraryEntryListView *list = view->listColumn()->list();
    // Row 1 is the older word. Row rectangles are in viewport coordinates, so the click goes to
    // the viewport and not to the list view around it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(1).center());
    settle(*view);
    EXPECT_EQ(vm.selectedEntryId(), savedId(older));
    EXPECT_FALSE(vm.isAddTagDropdownOpen());
    EXPECT_TRUE(vm.addTagQuery().isEmpty());
    EXPECT_FALSE(vm.detailTargetTextOverride());
    EXPECT_FALSE(view->detailPane()->addTagDropdown());
    // With the override gone, the block is back to the stored translation, here that of the newly
    // selected entry.
    EXPECT_EQ(view->detailPane()->targetBlock()->textLabel()->text(), QStringLiteral("Baum"));

    // Another scope empties the tag filter and closes it.
    vm.setSelectedTags({QStringLiteral("Wood")});
    vm.setTagFilterOpen(true);
    vm.setSelectedScope(Mac_LibraryScope::all);
    settle(*view);
    EXPECT_TRUE(vm.selectedTags().isEmpty());
    EXPECT_FALSE(vm.isTagFilterOpen());

    // A word saved elsewhere is listed at once; deleting the selected one moves the selection on.
    addSaved({QStringLiteral("cat"), QStringLiteral("Katze")}, 3);
    settle(*view);
    EXPECT_EQ(view->listColumn()->countLabel()->text(), QStringLiteral("3"));
    // The cat is newer than the other two and yet does not take the selection, because an entry is
    // already selected and still listed.
    EXPECT_EQ(vm.selectedEntryId(), savedId(older));
    // Removed through the controller, past the view's own actions, so the view has to notice the
    // change in the store by itself.
    WordController::remove(context(), older);
    settle(*view);
    EXPECT_EQ(view->listColumn()->countLabel()->text(), QStringLiteral("2"));
    // Which entry comes next is left open; the rule is that one is selected and that it is not the
    // deleted one.
    ASSERT_TRUE(vm.selectedEntryId());
    EXPECT_NE(*vm.selectedEntryId(), savedId(older));
}

TEST_F(LibraryWindowTest, AChangeOfTheRecordsKeepsTheListWhereItWasScrolled)
{
    // Forty words are meant to overfill the list; the check on the scrolled position below
    // confirms that they do.
    for (int minute = 0; minute < 40; ++minute)
        addSaved({QStringLiteral("word %1").arg(minute), QStringLiteral("Wort %1").arg(minute)}, minute);
    const std::unique_ptr<Mac_LibraryView> view = makeView();
    LibraryEntryListView *list = view->listColumn()->list();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    const int scrolled = list->verticalScrollBar()->value();
    // At position 0 a list that jumps back to the top would look the same as one that stays, and
    // the test would pass for nothing.
    ASSERT_GT(scrolled, 0);

    // The selected entry is still the newest, at the top of the list and away from the scrolled
    // position. Tagging it rewrites a record without adding or removing a row.
    view->actions().addTag(QStringLiteral("Trip"), *view->actions().selectedEntry());
    settle(*view);
    EXPECT_EQ(view->listColumn()->countLabel()->text(), QStringLiteral("40"));
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
}

TEST_F(LibraryWindowTest, ATagAddedChangesOnlyItsEntryAndReachesTheCountsAndTheFilter)
{
    addSampleLibrary();
    const std::unique_ptr<Mac_LibraryView> view = makeView();
    Mac_LibraryViewModel &vm = view->viewModel();
    vm.setSelectedScope(Mac_LibraryScope::all);
    settle(*view);
    // A reference to the list's own model, so it shows the new rows after the change without being
    // fetched again.
    const LibraryEntryListModel &rows = view->listColumn()->list()->entries();
    // A copy of the list, taken before the change. It holds handles to the old entries, so that
    // their addresses can be compared with the new ones below.
    const QList<LibraryEntryList::Listed> before = rows.entries().source.listed();
    ASSERT_EQ(before.size(), 3);
    const std::optional<Mac_LibraryEntry> tagged = view->actions().selectedEntry();
    ASSERT_TRUE(tagged);

    view->actions().addTag(QStringLiteral("Trip"), *tagged);
    settle(*view);
    // The tagged entry is made again; every other one is the very entry listed before.
    const QList<LibraryEntryList::Listed> after = rows.entries().source.listed();
    ASSERT_EQ(after.size(), before.size());
    // Entries are compared by position, which also demands that tagging leaves the order as it
    // was. The same address at the same place means the entry was reused, not built again with
    // equal contents.
    for (qsizetype i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(after.at(i)->entry.sourceWord.toStdString());
        if (after.at(i)->entry.id == tagged->id)
            EXPECT_TRUE(after.at(i)->entry.userTags.contains(QStringLiteral("Trip")));
        else
            EXPECT_EQ(after.at(i).get(), before.at(i).get());
    }
    // The counts have to follow the new tag without a reload asked for by the test.
    EXPECT_EQ(view->actions().libraryData().tagCounts.value(QStringLiteral("Trip")), 1);
    EXPECT_EQ(vm.selectedEntryId(), tagged->id);

    // Filtering by the new tag must leave exactly the entry that was tagged.
    vm.toggleTag(QStringLiteral("Trip"));
    settle(*view);
    EXPECT_EQ(view->listColumn()->countLabel()->text(), QStringLiteral("1"));
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.entry(0).id, tagged->id);
}

TEST_F(LibraryWindowTest, TheDetailPaneAndEveryActionReadTheRecordsOfAKeyWrittenInAnotherForm)
{
    // One translation: the newest recent word written composed, an older one and the saved word
    // (with its analysis) written decomposed, so their keys are equal only once composed.
    const QString composed = QStringLiteral("caf\u00e9");
    // The same word to a reader but not to a plain string comparison: above, the accented letter
    // is one code point; here it is an "e" followed by a combining accent.
    const QString decomposed = QStringLiteral("cafe\u0301");
    const RecentWord newest = addRecent({composed, QStringLiteral("Kaffee")}, 3);
    const RecentWord older = addRecent({decomposed, QStringLiteral("Kaffee")}, 1);
    const Word saved = addSaved({decomposed, QStringLiteral("Kaffee")}, 2, QStringLiteral(R"(["Drinks"])"),
                                QStringLiteral(R"({"translationExamples":[],"wordAnalysis":"A drink.",)"
                                               R"("possibleMeanings":[]})"));
    // A bystander under another key, and the oldest record. It has to survive the deletion at the
    // end.
    addSaved({QStringLiteral("tea"), QStringLiteral("Tee")}, 0);
    // Guards the premise: were the two keys already equal as strings, the test would pass without
    // anything matching the two forms.
    ASSERT_NE(Mac_LibraryEntry::lookupKey(newest), *saved.pkey);
    const std::unique_ptr<Mac_LibraryView> view = makeView();
    Mac_LibraryViewModel &vm = view->viewModel();
    vm.setSelectedScope(Mac_LibraryScope::all);
    settle(*view);
    // The entry takes its id from the newest history record of the key.
    ASSERT_EQ(vm.selectedEntryId(), recentId(newest));
    // This and the next helper read afresh on each call, because an action makes the entry and the
    // records read before it out of date. The entry is dereferenced unchecked, so one has to be
    // selected.
    const auto entry = [&] { return *view->actions().selectedEntry(); };
    const auto stored = [&] { return LibraryRecords::fetch(context()); };

    // The detail pane shows the saved word's analysis, read from the store.
    ASSERT_TRUE(view->detailPane()->analysisCard());
    EXPECT_EQ(view->detailPane()->analysisCard()->analysisText(), QStringLiteral("A drink."));

    view->actions().addTag(QStringLiteral("Menu"), entry());
    settle(*view);
    // A tag is added to the tags a record already has: the history record had none and gets "Menu"
    // alone, while the saved word keeps "Drinks" in front of it.
    EXPECT_EQ(stored().recentWord(newest.objectId)->userTagsJSON, std::optional<QString>(R"(["Menu"])"));
    EXPECT_EQ(stored().savedWord(saved.objectId)->userTagsJSON, std::optional<QString>(R"(["Drinks","Menu"])"));
    // The entry joins the tags of both records, the history's first and then those that only the
    // saved word has. "Menu" stands in both and is listed once.
    EXPECT_EQ(entry().userTags, (QList<QString>{"Menu", "Drinks"}));
    ASSERT_TRUE(view->detailPane()->analysisCard()) << "the rewritten saved word is read again";
    EXPECT_EQ(view->detailPane()->analysisCard()->analysisText(), QStringLiteral("A drink."));

    // Written in lower case on purpose: removal has to find "Drinks" without regard to case.
    view->actions().removeTag(QStringLiteral("drinks"), entry());
    settle(*view);
    EXPECT_EQ(stored().savedWord(saved.objectId)->userTagsJSON, std::optional<QString>(R"(["Menu"])"));

    // The library holds the key already, in its other form: saving adds nothing.
    view->actions().saveEntry(entry());
    settle(*view);
    // The saved word of this key and the tea; a third one would mean that the decomposed form had
    // been missed.
    EXPECT_EQ(stored().savedWords.size(), 2);

    view->actions().unsaveEntry(entry());
    settle(*view);
    EXPECT_FALSE(stored().savedWord(saved.objectId));
    // Unsaving leaves the history records, so the entry lives on under the same id and stays
    // selected. Its analysis was stored with the saved word and goes with it.
    EXPECT_EQ(vm.selectedEntryId(), recentId(newest));
    EXPECT_FALSE(view->detailPane()->analysisCard());

    // Deleting the translation takes every record of the key, in either form: two saved words of
    // the key again, the newer one listed in Saved alone.
    addSaved({decomposed, QStringLiteral("Kaffee")}, 2);
    addSaved({decomposed, QStringLiteral("Kaffee")}, 4);
    settle(*view);
    // One entry is passed, but four records have to go: two from the history and the two saved
    // words just added.
    view->actions().deleteEntry(entry());
    settle(*view);
    const LibraryRecords left = stored();
    EXPECT_TRUE(left.recentWords.isEmpty()) << "older: " << left.recentWord(older.objectId).has_value();
    // The tea is what remains, so the deletion kept to its key.
    ASSERT_EQ(left.savedWords.size(), 1);
    EXPECT_EQ(left.savedWords.first().sourceWord, QStringLiteral("tea"));
}

TEST_F(LibraryWindowTest, APickedAlternativeFadesInAndNeverLandsOnTheNextSelection)
{
    // The translation in the example, "Gebäude", is what the pane offers as an alternative to the
    // stored "Haus".
    const QString analysis = QStringLiteral(
        R"({"translationExamples":[{"original":"a house","translation":"Gebäude"}],"wordAnalysis":"A building.",)"
        R"("possibleMeanings":[]})");
    // The older of the two, so the house is selected first and the tree is the entry the selection
    // moves to at the end.
    addSaved({QStringLiteral("tree"), QStringLiteral("Baum")}, 1);
    addSaved({QStringLiteral("house"), QStringLiteral("Haus")}, 2, std::nullopt, analysis);
    const std::unique_ptr<Mac_LibraryView> view = makeView();
    Mac_LibraryViewModel &vm = view->viewModel();
    Mac_LibraryDetailPane *pane = view->detailPane();
    // The saved analysis on its card, and its example translation as a chip.
    ASSERT_TRUE(pane->analysisCard());
    EXPECT_EQ(pane->analysisCard()->analysisText(), QStringLiteral("A building."));
    EXPECT_FALSE(pane->analysisCard()->isShowingAnalysisSkeleton());
    ASSERT_TRUE(pane->alternativesView());
    EXPECT_EQ(pane->alternativesView()->items(), QStringList{QStringLiteral("Gebäude")});
    // Clicks the chip with this accessible name. A failing ASSERT in here leaves the lambda and
    // not the test, so a missing chip is reported and the checks after the call still run.
    const auto pick = [&](const QString &alternative) {
        Mac_AlternativesView *chips = pane->alternativesView();
        ASSERT_TRUE(chips);
        const QList<StyledButton *> buttons = chips->chips();
        const auto chip = std::find_if(buttons.begin(), buttons.end(),
                                       [&](StyledButton *button) { return button->accessibleName() == alternative; });
        ASSERT_NE(chip, buttons.end()) << alternative.toStdString();
        QTest::mouseClick(*chip, Qt::LeftButton);
    };

    pick(QStringLiteral("Gebäude"));
    // The click hides the text first. The new text becomes visible once the clock has moved on,
    // for which 120 ms are enough.
    EXPECT_FALSE(vm.isDetailTargetTextVisible());
    clock.advance(std::chrono::milliseconds(120));
    settle(*view);
    EXPECT_TRUE(vm.isDetailTargetTextVisible());
    EXPECT_EQ(view->detailPane()->targetBlock()->textLabel()->text(), QStringLiteral("Gebäude"));
    // The stored translation comes first, to swap back; the shown text is left out.
    ASSERT_TRUE(pane->alternativesView());
    EXPECT_EQ(pane->alternativesView()->items(), QStringList{QStringLiteral("Haus")});
    EXPECT_EQ(pane->alternativesView()->selected(), QStringLiteral("Gebäude"));
    // Differs from the shown text in spaces, case and umlaut alone, so it counts as the same text.
    // A real swap would have hidden the text at once, as the click above did; here it stays
    // visible.
    pane->selectAlternative(QStringLiteral(" gebaude "), *view->actions().selectedEntry());
    EXPECT_TRUE(vm.isDetailTargetTextVisible());

    // A swap still fading when another entry is selected stays with the entry it was made for.
    pick(QStringLiteral("Haus"));
    // The saved entries are listed newest first, so the last one is the tree. The clock has not
    // moved since the click, so the swap to "Haus" is still under way.
    vm.setSelectedEntryId(ids(LibraryDataAssembly::savedEntries(LibraryRecords::fetch(context()).savedWords)).last());
    // The same time that completed the first swap. A swap not tied to its entry would now put
    // "Haus" on the tree.
    clock.advance(std::chrono::milliseconds(120));
    settle(*view);
    EXPECT_FALSE(vm.detailTargetTextOverride());
    EXPECT_EQ(view->detailPane()->targetBlock()->textLabel()->text(), QStringLiteral("Baum"));
}

TEST_F(LibraryWindowTest, TheContentIsClippedToTheRoundedShapeAndOutlinedOverTheColumns)
{
    addSampleLibrary();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        // Forced before the view is made, so the picture does not depend on the system's setting.
        Appearance::setForcedColorScheme(scheme);
        const std::unique_ptr<Mac_LibraryView> view = makeView();
        // The format keeps an alpha channel, without which a transparent corner could not be told
        // from a painted one.
        const QImage image = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const int right = image.width() - 1;
        const int bottom = image.height() - 1;
        // The title bar, the sidebar and the detail pane end inside the rounded corners.
        for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)}) {
            SCOPED_TRACE(testing::Message() << corner.x() << "," << corner.y());
            // Alpha 0 means that nothing was painted there, neither the title bar nor a column.
            EXPECT_EQ(qAlpha(image.pixel(corner)), 0);
        }
        // The outline lies over the title bar (top), the sidebar (left) and the detail pane (right, bottom):
        // each edge pixel differs from the one just inside it.
        const int midX = image.width() / 2;
        const int midY = image.height() / 2;
        // Pairs taken at the middle of each side, away from the corners, with the second pixel 3
        // further in. Comparing the two with each other needs no fixed colour, so one table serves
        // both schemes.
        const struct {
            QPoint edge;
            QPoint inside;
        } edges[] = {{{midX, 0}, {midX, 3}},
                     {{0, midY}, {3, midY}},
                     {{right, midY}, {right - 3, midY}},
                     {{midX, bottom}, {midX, bottom - 3}}};
        for (const auto &edge : edges) {
            SCOPED_TRACE(testing::Message() << edge.edge.x() << "," << edge.edge.y());
            EXPECT_NE(image.pixel(edge.edge), image.pixel(edge.inside));
        }
    }
    // The scheme is forced by a static call and not tied to a view, so it would outlast the views
    // made here.
    Appearance::setForcedColorScheme(std::nullopt);
}

TEST_F(LibraryWindowTest, TheAddTagDropdownIsAsTallAsItsPlacementExpects)
{
    const QList<QString> four
        = {QStringLiteral("Green"), QStringLiteral("Home"), QStringLiteral("Travel"), QStringLiteral("Verbs")};
    // The heights fit together: one row gives 74, three more at 32 each give 170, and a create row
    // below a list adds 47, which makes 217. The query "e" matches all four tags. "home" matches
    // "Home" without regard to case and counts as exact, so no create row is added.
    const struct Case {
        const char *name;
        QList<QString> tags;
        QString query;
        int height;
    } cases[] = {
        {"no tags, empty query", {}, {}, 74},
        {"create only", {}, QStringLiteral("Trip"), 74},
        {"four listed and create", four, QStringLiteral("e"), 217},
        {"four listed", four, {}, 170},
        {"exact match", four, QStringLiteral("home"), 74},
    };
    // A child widget is shown only once its parent is, so the host comes first, with room to spare
    // for the tallest case of 217.
    QWidget host;
    host.resize(600, 600);
    host.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The estimate and the real widget are held to the same number. If they drift apart, a
        // panel placed by the estimate no longer sits at its proper distance from the button.
        EXPECT_EQ(LibraryAddTagMenu::estimatedHeight(c.tags, {}, c.query), c.height);
        Mac_LibraryAddTagDropdown dropdown({.tags = c.tags, .selectedTags = {}, .query = c.query}, &host);
        dropdown.show();
        // Lets pending layout events run before the height is read.
        QApplication::processEvents();
        EXPECT_EQ(dropdown.height(), c.height);
    }
}

TEST_F(LibraryWindowTest, TheAddTagDropdownOpensSixPointsFromItsButton)
{
    addSaved({QStringLiteral("house"), QStringLiteral("Haus")}, 1, QStringLiteral("[\"Home\"]"));
    const std::unique_ptr<Mac_LibraryView> view = makeView(QSize(920, 900));
    Mac_LibraryViewModel &vm = view->viewModel();
    Mac_LibraryDetailPane *pane = view->detailPane();
    // The gap must hold both with an empty query and with one that matches no tag here.
    for (const QString &query : {QString(), QStringLiteral("Trip")}) {
        SCOPED_TRACE(query.toStdString());
        // The query is set before opening, so the dropdown is placed with its contents already
        // decided.
        vm.setAddTagQuery(query);
        vm.setAddTagDropdownOpen(true);
        settle(*view);
        Mac_LibraryAddTagDropdown *dropdown = pane->addTagDropdown();
        ASSERT_TRUE(dropdown);
        QWidget *button = pane->tagsEditor()->addTagButton();
        // Button and panel sit under different parents, so both rectangles are brought into the
        // pane's coordinates before they are compared.
        const QRect anchor(button->mapTo(pane, QPoint(0, 0)), button->size());
        const QRect panel(dropdown->mapTo(pane, QPoint(0, 0)), dropdown->size());
        // The panel may open on either side of the button. The lower edge is worked out as top
        // plus height because QRect::bottom() lies one pixel higher; with it a gap of 6 would read
        // as 7.
        if (panel.top() > anchor.top())
            EXPECT_EQ(panel.top() - (anchor.top() + anchor.height()), 6);
        else
            EXPECT_EQ(anchor.top() - (panel.top() + panel.height()), 6);
        vm.setAddTagDropdownOpen(false);
        settle(*view);
    }
}

// The row of that id in the sidebar.
Mac_LibrarySidebarButton *sidebarRow(Mac_LibraryView &view, const QString &id)
{
    for (Mac_LibrarySidebarButton *row : view.sidebar()->rows()) {
        if (row->row().id == id)
            return row;
    }
    // Null is an answer and not only a failure: the deletion test uses it to show that a tag's row
    // is gone.
    return nullptr;
}

// Tells the widget that the pointer came in, 4 pixels from its top left corner, wherever the real
// pointer is. sendEvent delivers before it returns, so hover state can be read right after the
// call and the event may live on the stack.
void enter(QWidget *widget)
{
    QEnterEvent event(QPointF(4, 4), widget->mapTo(widget->window(), QPointF(4, 4)),
                      widget->mapToGlobal(QPointF(4, 4)));
    QCoreApplication::sendEvent(widget, &event);
}

TEST_F(LibraryWindowTest, ARowsMenuAsksBeforeDeletingWhatTheRowStandsForAndCancelKeepsIt)
{
    addSampleLibrary();
    const std::unique_ptr<Mac_LibraryView> view = makeView();
    ASSERT_EQ(view->listColumn()->countLabel()->text(), QStringLiteral("2"));
    // Cancel comes first because it has to leave everything in place for the second pass, whereas
    // Delete takes the row away.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "Delete" : "Cancel");
        // Looked up again in each pass rather than kept from the one before.
        Mac_LibrarySidebarButton *row = sidebarRow(*view, QStringLiteral("tag-Greetings"));
        ASSERT_TRUE(row);
        // The count gives way to the more-button under the pointer.
        EXPECT_FALSE(row->isMoreButtonShown());
        enter(row);
        ASSERT_TRUE(row->isMoreButtonShown());
        QTest::mouseClick(row->moreButton(), Qt::LeftButton);
        auto *menu = row->findChild<QMenu *>();
        ASSERT_TRUE(menu);
        // The item's geometry is used for the click, so the menu has to be on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        ASSERT_EQ(menu->actions().size(), 1);
        QAction *remove = menu->actions().first();
        EXPECT_EQ(remove->text(), QStringLiteral("Delete"));
        QTest::mouseMove(menu, menu->actionGeometry(remove).center());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(remove).center());
        settle(*view);

        // Choosing the menu item deletes nothing yet; it only brings up the question.
        QMessageBox *dialog = view->sidebarDeleteDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->text(), QStringLiteral("Delete Greetings translations?"));
        QAbstractButton *answer = nullptr;
        for (QAbstractButton *button : dialog->buttons()) {
            // Buttons are told apart by role, not by their text. The comparison is true for the
            // destructive button when confirming and for another button when cancelling.
            if ((dialog->buttonRole(button) == QMessageBox::DestructiveRole) == confirm)
                answer = button;
        }
        ASSERT_TRUE(answer);
        answer->click();
        settle(*view);
        EXPECT_FALSE(view->sidebarDeleteDialog());
        // Either answer has to clear the pending target, or the view would still hold a deletion
        // to ask about.
        EXPECT_FALSE(view->viewModel().sidebarTargetPendingDelete());
        // Only the saved good-morning carries the tag: Delete takes it and its row, Cancel keeps both.
        EXPECT_EQ(view->listColumn()->countLabel()->text(), confirm ? QStringLiteral("1") : QStringLiteral("2"));
        EXPECT_EQ(sidebarRow(*view, QStringLiteral("tag-Greetings")) != nullptr, !confirm);
        EXPECT_TRUE(sidebarRow(*view, QStringLiteral("tag-Home"))) << "other tags stay";
        EXPECT_EQ(LibraryRecords::fetch(context()).savedWords.size(), confirm ? 1 : 2);
        if (!confirm) {
            // Ends the hover begun by enter, since the next pass starts by expecting the
            // more-button to be hidden. After Delete the row is gone and must not be sent
            // anything.
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(row, &leave);
        }
    }
}

TEST_F(LibraryWindowTest, TheTagFiltersAllTagsRowEmptiesTheFilterAndLeavesTheDropdownOpen)
{
    Appearance::setForcedColorScheme(ColorScheme::light);
    addSampleLibrary();
    const std::unique_ptr<Mac_LibraryView> view = makeView();
    Mac_LibraryViewModel &vm = view->viewModel();
    Mac_LibraryListColumn *column = view->listColumn();
    // A click on a tag's row in the sidebar sets the same filter that the dropdown edits.
    QTest::mouseClick(sidebarRow(*view, QStringLiteral("tag-Greetings")), Qt::LeftButton);
    settle(*view);
    ASSERT_EQ(vm.selectedTags(), QSet<QString>{QStringLiteral("Greetings")});
    ASSERT_EQ(column->countLabel()->text(), QStringLiteral("1"));
    QTest::mouseClick(column->tagFilterChip(), Qt::LeftButton);
    settle(*view);
    // Looks the row up on each call, so no pointer is kept across a click. Null means that the
    // dropdown is closed or has no such row, which the ASSERTs turn into a failure.
    const auto allTagsRow = [&]() -> Mac_LibraryDropdownRow * {
        Mac_LibraryTagFilterDropdown *dropdown = column->tagFilterDropdown();
        if (!dropdown)
            return nullptr;
        for (Mac_LibraryDropdownRow *row : dropdown->findChildren<Mac_LibraryDropdownRow *>()) {
            if (row->key() == QStringLiteral("all"))
                return row;
        }
        return nullptr;
    };
    // Resolved for the scheme forced at the top of the test; the colour searched for has to match
    // the one painted.
    const QColor accent = Palette::accent().resolve(ColorScheme::light);
    ASSERT_TRUE(allTagsRow());
    EXPECT_FALSE(test::showsColor(allTagsRow()->grab().toImage(), accent)) << "a tag is chosen: not all";

    // Twice: with nothing chosen the row still acts, and changes nothing.
    for (int click = 0; click < 2; ++click) {
        SCOPED_TRACE(click);
        QTest::mouseClick(allTagsRow(), Qt::LeftButton);
        settle(*view);
        EXPECT_TRUE(vm.selectedTags().isEmpty());
        EXPECT_TRUE(vm.isTagFilterOpen());
        ASSERT_TRUE(allTagsRow()) << "the dropdown stays open";
        EXPECT_TRUE(test::showsColor(allTagsRow()->grab().toImage(), accent)) << "All tags is shown chosen";
        EXPECT_TRUE(column->tagFilterChip()->buttonStyle().isOn()) << "the chip stays active while open";
        // isHidden asks about the button itself, so the check does not pass merely because some
        // parent is not shown.
        EXPECT_TRUE(column->clearButton()->isHidden());
        EXPECT_EQ(column->countLabel()->text(), QStringLiteral("2"));
    }
}

TEST_F(LibraryWindowTest, OneClickOnATagChipRemovesThatTagWithoutAskingAndTheLanguageChipStays)
{
    // The second tag has the same name as the entry's language, so the user's tag and the language
    // chip can be mixed up if something goes by name alone.
    const Word saved
        = addSaved({QStringLiteral("house"), QStringLiteral("Haus")}, 1, QStringLiteral("[\"Home\",\"German\"]"));
    const std::unique_ptr<Mac_LibraryView> view = makeView();
    Mac_LibraryDetailTagsEditor *editor = view->detailPane()->tagsEditor();
    // The language chip, which no click removes, is no button.
    const auto languageChipShown = [&] {
        for (const QWidget *widget : view->detailPane()->tagsEditor()->findChildren<QWidget *>()) {
            // Leaving buttons out keeps the user's own "German" tag from passing as the language
            // chip, and isVisibleTo leaves out widgets that exist but are hidden.
            if (!qobject_cast<const QAbstractButton *>(widget) && widget->accessibleName() == QStringLiteral("German")
                && widget->isVisibleTo(view.get()))
                return true;
        }
        return false;
    };
    // The two user tags; the language chip is not counted.
    ASSERT_EQ(editor->tagButtons().size(), 2);
    for (const StyledButton *button : editor->tagButtons())
        EXPECT_EQ(button->toolTip(), QStringLiteral("Remove tag"));
    EXPECT_TRUE(languageChipShown());
    const std::optional<QString> selected = view->viewModel().selectedEntryId();

    // The steps run in order on one entry. The second removes the tag named like the language,
    // which leaves no user tags at all.
    const struct {
        QString remove;
        QList<QString> left;
    } steps[] = {{QStringLiteral("Home"), {QStringLiteral("German")}}, {QStringLiteral("German"), {}}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.remove.toStdString());
        // Fetched again for each step, because removing a tag changes which buttons the editor
        // has.
        const QList<StyledButton *> buttons = view->detailPane()->tagsEditor()->tagButtons();
        const auto chip = std::find_if(buttons.begin(), buttons.end(), [&](const StyledButton *button) {
            return button->label().spokenText() == step.remove;
        });
        ASSERT_NE(chip, buttons.end());
        QTest::mouseClick(*chip, Qt::LeftButton);
        settle(*view);
        EXPECT_FALSE(view->entryDeleteDialog());
        // Searches the whole view, so a question from some other dialog than the entry's own would
        // be found as well.
        EXPECT_TRUE(view->findChildren<QMessageBox *>().isEmpty()) << "nothing asks";
        EXPECT_EQ(view->viewModel().selectedEntryId(), selected);
        ASSERT_TRUE(view->actions().selectedEntry());
        EXPECT_EQ(view->actions().selectedEntry()->userTags, step.left);
        QList<QString> shown;
        for (const StyledButton *button : view->detailPane()->tagsEditor()->tagButtons())
            shown.append(button->label().spokenText());
        EXPECT_EQ(shown, step.left);
        EXPECT_TRUE(languageChipShown()) << "the language stays beside a tag of the same name";
    }
    // The field may be empty once the last tag is gone; value_or turns that into an empty string,
    // so the search does not read a missing value.
    EXPECT_FALSE(LibraryRecords::fetch(context())
                     .savedWord(saved.objectId)
                     ->userTagsJSON.value_or(QString())
                     .contains(QStringLiteral("Home")));
}

TEST_F(LibraryWindowTest, TheSaveToggleSavesAHistoryEntryAndTakesASavedOneOutOfSaved)
{
    Appearance::setForcedColorScheme(ColorScheme::light);
    // A history entry alone, not saved. The view starts in the Saved scope, which would not list
    // it, so the scope is changed below.
    addRecent({QStringLiteral("cat"), QStringLiteral("Katze")}, 1, QStringLiteral("[\"Pets\"]"));
    const std::unique_ptr<Mac_LibraryView> view = makeView();
    view->viewModel().setSelectedScope(Mac_LibraryScope::all);
    settle(*view);
    const QColor amber = Palette::amber();
    // The spoken name is the one after the step and says what the next click would do: once saved,
    // the button reads "Remove from Saved".
    const struct {
        const char *name;
        bool savedAfter;
        QString spoken;
    } steps[] = {{"save", true, QStringLiteral("Remove from Saved")}, {"unsave", false, QStringLiteral("Save")}};
    StyledButton *toggle = view->detailPane()->saveToggle();
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("Save"));
    EXPECT_FALSE(test::showsColor(toggle->grab().toImage(), amber));
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        QTest::mouseClick(view->detailPane()->saveToggle(), Qt::LeftButton);
        // The result of the click need not be there after a single settle, so settling is repeated
        // until the selected entry has the expected saved state or spinUntil gives up.
        ASSERT_TRUE(test::spinUntil([&] {
            settle(*view);
            const std::optional<Mac_LibraryEntry> entry = view->actions().selectedEntry();
            return entry && entry->savedWordId.has_value() == step.savedAfter;
        }));
        EXPECT_EQ(LibraryRecords::fetch(context()).savedWords.size(), step.savedAfter ? 1 : 0);
        // Fetched again, as the pane may hold another button after the change.
        toggle = view->detailPane()->saveToggle();
        EXPECT_EQ(toggle->accessibleName(), step.spoken);
        EXPECT_EQ(test::showsColor(toggle->grab().toImage(), amber), step.savedAfter) << "the filled amber bookmark";
        // The tag came with the history record and has to show in both states, saved or not.
        EXPECT_EQ(view->actions().selectedEntry()->userTags, QList<QString>{QStringLiteral("Pets")});
    }
}

TEST_F(LibraryWindowTest, CopyPutsTheBlocksShownTextOnTheClipboardOnlyWhileThePointerIsOverIt)
{
    addSaved({QStringLiteral("house"), QStringLiteral("Haus")}, 1);
    const std::unique_ptr<Mac_LibraryView> view = makeView();
    Mac_LibraryDetailPane *pane = view->detailPane();
    // A click as the pointer gives it, to whatever the window holds at that place.
    const auto clickAt = [&](const QWidget *widget) {
        QTest::mouseClick(view->windowHandle(), Qt::LeftButton, {}, widget->mapTo(view.get(), widget->rect().center()));
    };
    // A marker that neither block contains, put back after each round. Without it, text left from
    // an earlier copy could pass for a new one.
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    for (const auto &[block, text] : {std::pair(pane->sourceBlock(), QStringLiteral("house")),
                                      std::pair(pane->targetBlock(), QStringLiteral("Haus"))}) {
        SCOPED_TRACE(text.toStdString());
        // Away from the pointer the button is not there: nothing at its place takes a click for it.
        EXPECT_FALSE(block->areActionsShown());
        const QWidget *copy = block->copyButton();
        // childAt passes over hidden children, so the button can exist and have a place and still
        // not be what is found there.
        EXPECT_NE(block->childAt(copy->mapTo(block, copy->rect().center())), copy);
        enter(block);
        ASSERT_TRUE(block->areActionsShown());
        // Sent to the window and not to the button, so the click succeeds only if the button
        // really is on top at that place.
        clickAt(block->copyButton());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(block, &leave);
        EXPECT_FALSE(block->areActionsShown());
        QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    }
}

// The colour that paint of that colour leaves over an opaque one.
QColor over(const QColor &color, const QColor &under)
{
    // Each channel is color × a + under × (1 − a). White at 0.94 over a grey of 240 gives 239.7 +
    // 14.4, about 254 of 255. The alpha of the colour underneath is not used, so that colour has
    // to be opaque.
    const qreal a = color.alphaF();
    return QColor::fromRgbF(color.redF() * a + under.redF() * (1 - a), color.greenF() * a + under.greenF() * (1 - a),
                            color.blueF() * a + under.blueF() * (1 - a));
}

// A chip and the colours it must show. The colours are functions of the scheme so that one case
// serves light and dark, and the fill also takes the backdrop because it lets some of it through.
struct ChipCase {
    const char *name;
    Mac_LibraryChip chip;
    // The title's colour, the fill as it comes out over an opaque backdrop, and whether a hairline
    // outlines the chip.
    std::function<QColor(ColorScheme)> title;
    std::function<QColor(ColorScheme, const QColor &backdrop)> fill;
    bool outlined;
};

// Uses no fixture: a chip is a plain value that paints itself, so neither a view nor records are
// needed.
TEST(LibraryChipTest, EachChipDrawsItsTitleFillAndOutlineInThePalettesColours)
{
    // The opacity is captured by value because the returned function is called long after this one
    // has ended.
    const auto textAt = [](qreal opacity) {
        return [opacity](ColorScheme scheme) { return withOpacity(Palette::textPrimary().resolve(scheme), opacity); };
    };
    const auto accentAt = [](qreal opacity) {
        return [opacity](ColorScheme scheme, const QColor &backdrop) {
            return over(withOpacity(Palette::accent().resolve(scheme), opacity), backdrop);
        };
    };
    const auto glass = [](ColorScheme scheme, const QColor &backdrop) {
        return over(Palette::glassFillAlt().resolve(scheme), backdrop);
    };
    // The solid fill differs in kind between the schemes: a thin wash of the text colour in dark,
    // nearly opaque white in light.
    const auto solid = [](ColorScheme scheme, const QColor &backdrop) {
        return over(scheme == ColorScheme::dark ? withOpacity(Palette::textPrimary().resolve(scheme), 0.08)
                                                : withOpacity(Qt::white, 0.94),
                    backdrop);
    };
    using Size = Mac_LibraryChipSize;
    using Variant = Mac_LibraryChipVariant;
    const ChipCase cases[] = {
        {"a row's chip", {.title = "German", .size = Size::small}, textAt(0.7), glass, true},
        {"an active chip ignores its opacity and keeps its outline",
         {.icon = "number",
          .title = "2 tags",
          .size = Size::filter,
          .isActive = true,
          .weight = FontWeight::semibold,
          .foregroundOpacity = 0.6},
         [](ColorScheme scheme) { return Palette::accent().resolve(scheme); },
         accentAt(0.1),
         true},
        {"a solid tag",
         {.icon = "xmark", .title = "Home", .size = Size::detailTag, .variant = Variant::solid},
         textAt(0.8),
         solid,
         false},
        {"the add-tag chip at its own opacity",
         {.icon = "plus", .title = "Add tag", .size = Size::detailTag, .foregroundOpacity = 0.6},
         textAt(0.6),
         glass,
         true},
        {"hover shows on a filter chip",
         {.icon = "number", .title = "No tag", .size = Size::filter, .isHovered = true},
         textAt(0.8),
         [&](ColorScheme scheme, const QColor &backdrop) {
             // The order of the layers counts: the highlight lies over the glass, which in turn
             // lies over the backdrop.
             return over(Palette::hoverHighlight().resolve(scheme), glass(scheme, backdrop));
         },
         true},
        {"and nowhere else",
         {.title = "Home", .size = Size::detailTag, .variant = Variant::solid, .isHovered = true},
         textAt(0.8),
         solid,
         false},
    };
    for (const ChipCase &c : cases) {
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            SCOPED_TRACE(testing::Message() << c.name << (scheme == ColorScheme::dark ? " dark" : " light"));
            const QSizeF size = c.chip.sizeThatFits();
            const QColor backdrop = scheme == ColorScheme::dark ? QColor(30, 30, 34) : QColor(240, 240, 240);
            // Leaves 4 points around the chip on each side and draws at twice the size. The
            // painter works in points, while the samples below are in image pixels, hence the (4 +
            // …) × 2 in them.
            QImage image((size + QSizeF(8, 8)).toSize() * 2, QImage::Format_ARGB32);
            image.setDevicePixelRatio(2);
            image.fill(backdrop);
            {
                // The block ends the painter before the image is read.
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                c.chip.paint(painter, QRectF(QPointF(4, 4), size), scheme);
            }
            const QColor fill = c.fill(scheme, backdrop);
            // The fill is sampled halfway down the chip and 3 points in from its left edge, which
            // is image column (4 + 3) × 2 = 14.
            const int middle = int((4 + size.height() / 2) * 2);
            // Inside the leading padding, clear of the outline and the title.
            const QPoint inFill(int((4 + 3) * 2), middle);
            EXPECT_TRUE(test::showsColor(image, fill, QRect(inFill, QSize(1, 1)), 3))
                << image.pixelColor(inFill).name().toStdString() << " for " << fill.name().toStdString();
            // The middle of the chip's top edge. With the margin of 4 points that is image row 8,
            // the first row of the chip, where an outline would run.
            const QPoint onEdge(int((4 + size.width() / 2) * 2), 4 * 2);
            // The outline is translucent paint over the fill, so the expected colour is mixed from
            // both. For a chip without an outline the same colour must be absent there.
            const QColor outline = over(Palette::hairlineStroke().resolve(scheme), fill);
            EXPECT_EQ(test::showsColor(image, outline, QRect(onEdge, QSize(1, 1)), 3), c.outlined)
                << image.pixelColor(onEdge).name().toStdString();
            // The chip without its padding on the left and right. Where the letters fall depends
            // on the font, so the whole area is searched for the title's colour.
            const QRect title(
                QPointF(4 + Mac_LibraryChipStyle::metrics(c.chip.size).horizontalPadding, 4).toPoint() * 2,
                (size - QSizeF(2 * Mac_LibraryChipStyle::metrics(c.chip.size).horizontalPadding, 0)).toSize() * 2);
            EXPECT_TRUE(test::showsColor(image, over(c.title(scheme), fill), title, 6)) << "the title's colour";
        }
    }
    // A long title widens the chip at its height, rather than being cut.
    Mac_LibraryChip longer{.title = "German", .size = Size::small};
    const QSizeF shortSize = longer.sizeThatFits();
    longer.title = QStringLiteral("German, Austrian and Swiss German");
    // The new title has 33 characters against 6, over five times as many, so even with the fixed
    // padding the chip must grow beyond three times its width. A title cut to fit would not reach
    // that.
    EXPECT_GT(longer.sizeThatFits().width(), shortSize.width() * 3);
    EXPECT_EQ(longer.sizeThatFits().height(), Mac_LibraryChipStyle::metrics(Size::small).height);
}

} // namespace
