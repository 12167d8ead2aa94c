#include "Quillbox/design/StyledButton.h"
#include "Quillbox/insight/Mac_AlternativesView.h"
#include "Quillbox/insight/Mac_UsageExamplesView.h"
#include "Quillbox/library/Mac_LibraryViewModel.h"
#include "Quillbox/library/ui/LibraryDetailTextBlock.h"
#include "Quillbox/library/ui/LibraryEntryListView.h"
#include "Quillbox/library/ui/Mac_DismissableOverlay.h"
#include "Quillbox/library/ui/Mac_LibraryAddTagDropdown.h"
#include "Quillbox/library/ui/Mac_LibraryDetailPane.h"
#include "Quillbox/library/ui/Mac_LibraryDetailTagsEditor.h"
#include "Quillbox/library/ui/Mac_LibraryListColumn.h"
#include "Quillbox/library/ui/Mac_LibraryRow.h"
#include "Quillbox/library/ui/Mac_LibrarySyncFooter.h"
#include "Quillbox/store/WordCloudSyncStatus.h"
#include "library/ui/LibraryViewFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

class LibraryViewTest : public test::LibraryViewFixture
{
};

TEST_F(LibraryViewTest, AClickBesideTheOpenTagFilterClosesItAndSelectsNoRow)
{
    addSaved({QStringLiteral("one"), QStringLiteral("eins")}, 2, QStringLiteral("[\"A\"]"));
    addSaved({QStringLiteral("two"), QStringLiteral("zwei")}, 1);
    const std::unique_ptr<Mac_LibraryView> view = makeView();
    Mac_LibraryViewModel &vm = view->viewModel();
    const std::optional<QString> selected = vm.selectedEntryId();
    ASSERT_TRUE(selected);

    QTest::mouseClick(view->listColumn()->tagFilterChip(), Qt::LeftButton);
    settle(*view);
    ASSERT_TRUE(vm.isTagFilterOpen());
    ASSERT_TRUE(view->listColumn()->tagFilterDropdown());
    // The second row lies under the catcher, right of the dropdown.
    LibraryEntryListView *list = view->listColumn()->list();
    QWidget *catcher = view->listColumn()->clickCatcher();
    const QPoint onSecondRow(catcher->geometry().right() - 4,
                             list->viewport()->mapTo(view->listColumn(), list->rowRect(1).center()).y());
    ASSERT_TRUE(catcher->geometry().contains(onSecondRow));
    QTest::mouseClick(catcher, Qt::LeftButton, {}, catcher->mapFrom(view->listColumn(), onSecondRow));
    settle(*view);
    EXPECT_FALSE(vm.isTagFilterOpen());
    EXPECT_EQ(vm.selectedEntryId(), selected);
    EXPECT_FALSE(view->listColumn()->tagFilterDropdown());
}

TEST_F(LibraryViewTest, ATagTypedInTheAddTagDropdownIsAddedAndAClickBesideItDismissesIt)
{
    const RecentWord recent = addRecent({QStringLiteral("house"), QStringLiteral("Haus")}, 2);
    const Word saved = addSaved({QStringLiteral("house"), QStringLiteral("Haus")}, 1);
    const std::unique_ptr<Mac_LibraryView> view = makeView();
    Mac_LibraryViewModel &vm = view->viewModel();
    vm.setSelectedScope(Mac_LibraryScope::all);
    settle(*view);
    Mac_LibraryDetailPane *pane = view->detailPane();

    const auto open = [&] {
        QTest::mouseClick(pane->tagsEditor()->addTagButton(), Qt::LeftButton);
        settle(*view);
        EXPECT_TRUE(vm.isAddTagDropdownOpen());
        return pane->addTagDropdown();
    };
    Mac_LibraryAddTagDropdown *dropdown = open();
    ASSERT_TRUE(dropdown);
    QTest::keyClicks(dropdown->searchField(), QStringLiteral("  Trip "));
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
    ASSERT_EQ(pane->tagsEditor()->tagButtons().size(), 1);

    // A query typed and then a click beside the dropdown: closed, the query gone, nothing added.
    dropdown = open();
    ASSERT_TRUE(dropdown);
    QTest::keyClicks(dropdown->searchField(), QStringLiteral("Other"));
    Mac_DismissableOverlay *overlay = pane->addTagOverlay();
    const QPoint beside(overlay->width() - 2, overlay->height() - 2);
    ASSERT_FALSE(dropdown->geometry().contains(beside));
    QTest::mouseClick(overlay, Qt::LeftButton, {}, beside);
    settle(*view);
    EXPECT_FALSE(vm.isAddTagDropdownOpen());
    EXPECT_TRUE(vm.addTagQuery().isEmpty());
    EXPECT_EQ(LibraryRecords::fetch(context()).recentWord(recent.objectId)->userTagsJSON,
              std::optional<QString>(QStringLiteral("[\"Trip\"]")));
}

TEST_F(LibraryViewTest, RowsShowTheLanguageAndAtMostThreeChipsAndABookmarkOnlyWhenSaved)
{
    struct Case {
        QList<QString> tags;
        bool isSaved;
        QStringList chips;
    };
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
        entry.id = QStringLiteral("recent-1");
        entry.targetCode = QStringLiteral("de");
        entry.userTags = c.tags;
        entry.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        if (c.isSaved)
            entry.savedWordId = ObjectId{};
        const Mac_LibraryRow row = Mac_LibraryRow::make(entry, QStringLiteral("recent-1"), false);
        EXPECT_TRUE(row.isSelected);
        EXPECT_EQ(row.chipTitles(), c.chips);
        EXPECT_EQ(row.unsaveButtonRect(QRectF(0, 0, 300, Mac_LibraryRow::height())).isEmpty(), !c.isSaved);
    }
    // Without a date (never so in the store) the age reads as now.
    Mac_LibraryEntry unknown;
    unknown.targetCode = QStringLiteral("xx");
    const Mac_LibraryRow row = Mac_LibraryRow::make(unknown, std::nullopt, false);
    EXPECT_EQ(row.chipTitles(), QStringList{QStringLiteral("XX")});
    EXPECT_EQ(row.relativeCreatedAt, QStringLiteral("0 seconds ago"));
}

TEST_F(LibraryViewTest, TheSyncFooterFollowsTheSharedStatus)
{
    WordCloudSyncStatus status;
    Mac_LibrarySyncFooter footer(status);
    struct Step {
        std::function<void()> move;
        QString text;
        bool spinner;
        QString help;
    };
    const Step steps[] = {
        {[] {}, QStringLiteral("Not synced"), false, QStringLiteral("Firebase sync has not run yet.")},
        {[&] { status.beginOperation(); }, QStringLiteral("Syncing"), true,
         QStringLiteral("Syncing Library with Firebase.")},
        {[&] { status.beginOperation(); }, QStringLiteral("Syncing"), true,
         QStringLiteral("Syncing Library with Firebase.")},
        {[&] { status.failOperation(QStringLiteral("Keine Verbindung.")); }, QStringLiteral("Sync failed"), false,
         QStringLiteral("Keine Verbindung.")},
        {[&] {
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
        EXPECT_EQ(Mac_LibrarySyncFooter::syncStatusHelp(status.state()), step.help);
    }
}

} // namespace

namespace {

using LibraryWindowTest = LibraryViewTest;

TEST_F(LibraryWindowTest, AnotherSelectionScopeOrStoreChangeKeepsTheWindowConsistent)
{
    const Word older = addSaved({QStringLiteral("tree"), QStringLiteral("Baum")}, 1, QStringLiteral("[\"Wood\"]"));
    const Word newer = addSaved({QStringLiteral("house"), QStringLiteral("Haus")}, 2);
    const std::unique_ptr<Mac_LibraryView> view = makeView();
    Mac_LibraryViewModel &vm = view->viewModel();
    EXPECT_EQ(vm.selectedEntryId(), savedId(newer));

    // Selecting another row closes the add-tag dropdown, empties its query and drops a swapped text.
    vm.setAddTagDropdownOpen(true);
    vm.setAddTagQuery(QStringLiteral("wo"));
    vm.setDetailTargetTextOverride(QStringLiteral("Gebäude"));
    settle(*view);
    ASSERT_TRUE(view->detailPane()->addTagDropdown());
    LibraryEntryListView *list = view->listColumn()->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(1).center());
    settle(*view);
    EXPECT_EQ(vm.selectedEntryId(), savedId(older));
    EXPECT_FALSE(vm.isAddTagDropdownOpen());
    EXPECT_TRUE(vm.addTagQuery().isEmpty());
    EXPECT_FALSE(vm.detailTargetTextOverride());
    EXPECT_FALSE(view->detailPane()->addTagDropdown());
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
    EXPECT_EQ(vm.selectedEntryId(), savedId(older));
    WordController::remove(context(), older);
    settle(*view);
    EXPECT_EQ(view->listColumn()->countLabel()->text(), QStringLiteral("2"));
    ASSERT_TRUE(vm.selectedEntryId());
    EXPECT_NE(*vm.selectedEntryId(), savedId(older));
}

TEST_F(LibraryWindowTest, AChangeOfTheRecordsKeepsTheListWhereItWasScrolled)
{
    for (int minute = 0; minute < 40; ++minute)
        addSaved({QStringLiteral("word %1").arg(minute), QStringLiteral("Wort %1").arg(minute)}, minute);
    const std::unique_ptr<Mac_LibraryView> view = makeView();
    LibraryEntryListView *list = view->listColumn()->list();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    const int scrolled = list->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    view->actions().addTag(QStringLiteral("Trip"), *view->actions().selectedEntry());
    settle(*view);
    EXPECT_EQ(view->listColumn()->countLabel()->text(), QStringLiteral("40"));
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
}

TEST_F(LibraryWindowTest, APickedAlternativeFadesInAndNeverLandsOnTheNextSelection)
{
    const QString analysis = QStringLiteral(
        R"({"translationExamples":[{"original":"a house","translation":"Gebäude"}],"wordAnalysis":"A building.",)"
        R"("possibleMeanings":[]})");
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
    EXPECT_FALSE(vm.isDetailTargetTextVisible());
    clock.advance(std::chrono::milliseconds(120));
    settle(*view);
    EXPECT_TRUE(vm.isDetailTargetTextVisible());
    EXPECT_EQ(view->detailPane()->targetBlock()->textLabel()->text(), QStringLiteral("Gebäude"));
    // The stored translation comes first, to swap back; the shown text is left out.
    ASSERT_TRUE(pane->alternativesView());
    EXPECT_EQ(pane->alternativesView()->items(), QStringList{QStringLiteral("Haus")});
    EXPECT_EQ(pane->alternativesView()->selected(), QStringLiteral("Gebäude"));
    pane->selectAlternative(QStringLiteral(" gebaude "), *view->actions().selectedEntry());
    EXPECT_TRUE(vm.isDetailTargetTextVisible());

    // A swap still fading when another entry is selected stays with the entry it was made for.
    pick(QStringLiteral("Haus"));
    vm.setSelectedEntryId(ids(LibraryDataAssembly::savedEntries(LibraryRecords::fetch(context()).savedWords)).last());
    clock.advance(std::chrono::milliseconds(120));
    settle(*view);
    EXPECT_FALSE(vm.detailTargetTextOverride());
    EXPECT_EQ(view->detailPane()->targetBlock()->textLabel()->text(), QStringLiteral("Baum"));
}

} // namespace
