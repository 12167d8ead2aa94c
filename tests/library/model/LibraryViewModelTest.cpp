/*
 * Checks the state the library's view model keeps for its views: the defaults, the two resets, tag
 * toggling, the sidebar's delete dialog and the speech synthesizer it owns. The tests drive the
 * setters and read the state back, in places through Qt's property system as a bound view would.
 * No store or window takes part; speech goes to a fake engine that records what it is told to say
 * and ends an utterance only when the test says so.
 */
#include "Quillbox/library/model/Mac_LibraryViewModel.h"
#include "Quillbox/platform/speech/SpeechSynthesizer.h"
#include "support/FakeSpeechEngine.h"

#include <gtest/gtest.h>

using namespace quillbox;
using quillbox::test::FakeSpeechEngine;

namespace {

class LibraryViewModelTest : public ::testing::Test
{
protected:
    // The synthesizer inside the view model owns the engine; this plain pointer only lets the
    // tests look at it. It must be declared before the view model, because members are initialised
    // in order of declaration and the next one takes the pointer over.
    FakeSpeechEngine *engine = new FakeSpeechEngine({QStringLiteral("de-DE")});
    Mac_LibraryViewModel viewModel{std::make_unique<SpeechSynthesizer>(std::unique_ptr<SpeechEngine>(engine))};

    // Moves the filter, deletion and detail states away from their defaults, so that a reset which
    // forgets one of its own, or clears one it should keep, shows up.
    void dirtyEverything()
    {
        viewModel.setSelectedScope(Mac_LibraryScope::all);
        viewModel.setSelectedEntryId(QStringLiteral("recent-1"));
        viewModel.setSearchTerm(QStringLiteral("haus"));
        viewModel.toggleTag(QStringLiteral("Reise"));
        viewModel.setTagFilterOpen(true);
        Mac_LibraryEntry entry;
        entry.id = QStringLiteral("recent-1");
        viewModel.setEntryPendingDelete(entry);
        viewModel.setShowDeleteConfirmation(true);
        viewModel.setSidebarTargetPendingDelete(Mac_LibrarySidebarTarget::saved());
        viewModel.setAddTagDropdownOpen(true);
        viewModel.setAddTagQuery(QStringLiteral("ne"));
        viewModel.setHoveredDetailTextBlock(QStringLiteral("target-recent-1"));
        viewModel.setDetailTargetTextOverride(QStringLiteral("Gebäude"));
        viewModel.setDetailTargetTextVisible(false);
    }
};

TEST_F(LibraryViewModelTest, ANewViewModelShowsTheSavedScopeWithNothingOpen)
{
    EXPECT_EQ(viewModel.selectedScope(), Mac_LibraryScope::saved);
    EXPECT_EQ(viewModel.selectedEntryId(), std::nullopt);
    EXPECT_TRUE(viewModel.searchTerm().isEmpty());
    EXPECT_TRUE(viewModel.selectedTags().isEmpty());
    EXPECT_FALSE(viewModel.isTagFilterOpen());
    EXPECT_FALSE(viewModel.isAddTagDropdownOpen());
    EXPECT_FALSE(viewModel.showDeleteConfirmation());
    EXPECT_FALSE(viewModel.isSidebarDeletePresented());
    EXPECT_TRUE(viewModel.isDetailTargetTextVisible());
    EXPECT_EQ(viewModel.libraryRevision(), 0);
    // Every state is a Qt property, so a view binds to it by name.
    EXPECT_EQ(viewModel.property("searchTerm").toString(), QString());
    EXPECT_EQ(viewModel.property("isDetailTargetTextVisible").toBool(), true);
}

TEST_F(LibraryViewModelTest, ResetsTouchOnlyTheirOwnGroup)
{
    dirtyEverything();
    viewModel.resetFilters();
    EXPECT_EQ(viewModel.selectedScope(), Mac_LibraryScope::saved);
    EXPECT_EQ(viewModel.selectedEntryId(), std::nullopt);
    EXPECT_TRUE(viewModel.searchTerm().isEmpty());
    EXPECT_TRUE(viewModel.selectedTags().isEmpty());
    EXPECT_FALSE(viewModel.isTagFilterOpen());
    // Pending deletions and the detail state stay.
    EXPECT_TRUE(viewModel.entryPendingDelete());
    EXPECT_TRUE(viewModel.isSidebarDeletePresented());
    EXPECT_EQ(viewModel.detailTargetTextOverride(), "Gebäude");

    // The detail reset clears the dropdown, its query, the hovered block and the text override,
    // and makes the target text visible again. The entry waiting for deletion outlives this reset
    // too.
    viewModel.resetDetailState();
    EXPECT_FALSE(viewModel.isAddTagDropdownOpen());
    EXPECT_TRUE(viewModel.addTagQuery().isEmpty());
    EXPECT_EQ(viewModel.hoveredDetailTextBlock(), std::nullopt);
    EXPECT_EQ(viewModel.detailTargetTextOverride(), std::nullopt);
    EXPECT_TRUE(viewModel.isDetailTargetTextVisible());
    EXPECT_TRUE(viewModel.entryPendingDelete());
}

TEST_F(LibraryViewModelTest, ToggleTagIsExactAndUndoesItself)
{
    int changes = 0;
    QObject::connect(&viewModel, &Mac_LibraryViewModel::selectedTagsChanged, [&] { ++changes; });
    viewModel.toggleTag(QStringLiteral("Reise"));
    viewModel.toggleTag(QStringLiteral("reise"));
    // Tags are compared with case, so these are two tags. Each toggle reports one change, which
    // makes four once both are taken off again.
    EXPECT_EQ(viewModel.selectedTags(), (QSet<QString>{"Reise", "reise"}));
    viewModel.toggleTag(QStringLiteral("reise"));
    viewModel.toggleTag(QStringLiteral("Reise"));
    EXPECT_TRUE(viewModel.selectedTags().isEmpty());
    EXPECT_EQ(changes, 4);
    // Canonically equal spellings are the same tag.
    viewModel.toggleTag(QStringLiteral("Cafe\u0301"));
    // The first spelling is an e followed by a combining accent, the second a single accented
    // character. The second toggle finds the tag set by the first and removes it.
    viewModel.toggleTag(QStringLiteral("Caf\u00e9"));
    EXPECT_TRUE(viewModel.selectedTags().isEmpty());
}

TEST_F(LibraryViewModelTest, TheSidebarDialogIsPresentedOnlyByAPendingTarget)
{
    // With no target pending there is nothing to ask about, so presenting the dialog has no
    // effect.
    viewModel.setSidebarDeletePresented(true);
    EXPECT_FALSE(viewModel.isSidebarDeletePresented());
    viewModel.setSidebarTargetPendingDelete(Mac_LibrarySidebarTarget::tag(QStringLiteral("Reise")));
    EXPECT_TRUE(viewModel.property("isSidebarDeletePresented").toBool());
    // Dismissing the dialog through the property also drops its target, so the presented state and
    // the target cannot disagree.
    viewModel.setProperty("isSidebarDeletePresented", false);
    EXPECT_EQ(viewModel.sidebarTargetPendingDelete(), std::nullopt);
}

TEST_F(LibraryViewModelTest, ItsSynthesizerSpeaksEveryTextInTurnInTheVoiceOfItsLanguage)
{
    SpeechSynthesizer &synthesizer = viewModel.speechSynthesizer();
    synthesizer.speak(QStringLiteral("Haus"), QStringLiteral("de"));
    synthesizer.speak(QStringLiteral("house"), QStringLiteral("en"));
    // The second text waits its turn: the engine gets it only after the first utterance has
    // finished.
    EXPECT_EQ(engine->said().size(), 1);
    engine->finishUtterance();
    // The engine was set up with a German voice alone, so the German text names that voice and the
    // English one is spoken without a named voice.
    EXPECT_EQ(engine->said(), (QList<FakeSpeechEngine::Said>{{"Haus", "de-DE"}, {"house", std::nullopt}}));
}

} // namespace
