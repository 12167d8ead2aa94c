/*
 * Works the library window by keyboard alone and checks where focus goes, what gets selected and
 * what a screen reader is told. Each test fills the store first, then opens an active window,
 * sends keys to the focused control and settles the view before it looks at the outcome. The tests
 * cover the entry list, the selected row's bookmark, the Speak and Copy buttons of the detail
 * blocks and the menu buttons of the sidebar rows. The last test compares images of the window
 * with and without focus and saves the focused ones as screenshots.
 */
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/library/model/Mac_LibraryViewModel.h"
#include "Quillbox/library/ui/LibraryDetailTextBlock.h"
#include "Quillbox/library/ui/LibraryEntryListModel.h"
#include "Quillbox/library/ui/LibraryEntryListView.h"
#include "Quillbox/library/ui/Mac_LibraryDetailPane.h"
#include "Quillbox/library/ui/Mac_LibraryListColumn.h"
#include "Quillbox/library/ui/Mac_LibrarySidebar.h"
#include "Quillbox/library/ui/Mac_LibrarySidebarButton.h"
#include "library/ui/LibraryViewFixture.h"
#include "support/SpinUntil.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <functional>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

// The library window worked from the keyboard alone, in an active window.
class LibraryKeyboardTest : public test::LibraryViewFixture
{
protected:
    // A widget has keyboard focus only while its window is active, and the window system activates
    // a window in its own time. Without this wait the focus checks could fail by chance.
    std::unique_ptr<Mac_LibraryView> makeActiveView()
    {
        std::unique_ptr<Mac_LibraryView> view = makeView();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        return view;
    }
    // Tab, as the keyboard gives it to whatever has the focus.
    static void tab(Mac_LibraryView &view)
    {
        // With nothing focused the view itself gets the key, since a key click needs a widget to
        // go to.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &view, Qt::Key_Tab);
        settle(view);
    }
    // Gives an empty string when nothing is selected, so a lost selection fails a comparison with
    // a word instead of reading an empty optional.
    static QString selectedSource(Mac_LibraryView &view)
    {
        const std::optional<Mac_LibraryEntry> entry = view.actions().selectedEntry();
        return entry ? entry->sourceWord : QString();
    }
    // An object without an accessible interface gives NoRole, which fails a check for a button.
    static QAccessible::Role roleOf(QObject *object)
    {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(object);
        return accessible ? accessible->role() : QAccessible::NoRole;
    }
    // Finds a sidebar row by its id, such as "tag-Greetings", and gives null if there is none;
    // callers assert on it before use.
    static Mac_LibrarySidebarButton *sidebarRow(Mac_LibraryView &view, const QString &id)
    {
        for (Mac_LibrarySidebarButton *row : view.sidebar()->rows()) {
            if (row->row().id == id)
                return row;
        }
        return nullptr;
    }
};

TEST_F(LibraryKeyboardTest, UpDownHomeAndEndSelectTheEntryThereAndReturnSelectsTheCurrentOne)
{
    // Newest first: five, four, three, two, one.
    const QStringList words{"one", "two", "three", "four", "five"};
    // Each word is a minute newer than the one before. The target is the source in capitals, so
    // the detail pane's text can be derived from the selected word.
    for (int minute = 0; minute < words.size(); ++minute)
        addSaved({words.at(minute), words.at(minute).toUpper()}, minute);
    const std::unique_ptr<Mac_LibraryView> view = makeActiveView();
    LibraryEntryListView *list = view->listColumn()->list();
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->hasFocus());
    // The newest entry is selected before any key is pressed, and the steps below start from it.
    ASSERT_EQ(selectedSource(*view), QStringLiteral("five"));

    // Each step goes on from the row the last one left. Down after End stays on "one" and Up after
    // Home stays on "five": the keys stop at the ends and do not wrap round.
    const struct {
        Qt::Key key;
        const char *selected;
    } steps[] = {
        {Qt::Key_Down, "four"}, {Qt::Key_Down, "three"}, {Qt::Key_End, "one"}, {Qt::Key_Down, "one"},
        {Qt::Key_Up, "two"},    {Qt::Key_Home, "five"},  {Qt::Key_Up, "five"}, {Qt::Key_Return, "five"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        QTest::keyClick(list, step.key);
        settle(*view);
        EXPECT_EQ(selectedSource(*view), QLatin1String(step.selected));
        // The row the keys are on is the selected one, and a screen reader is told so.
        const std::optional<int> row = list->entries().selectedRow();
        ASSERT_TRUE(row);
        EXPECT_EQ(list->currentIndex().row(), *row);
        EXPECT_TRUE(list->selectionModel()->isSelected(list->currentIndex()));
        // The detail pane has to follow the keys as well: for "four" it shows "FOUR".
        EXPECT_EQ(view->detailPane()->targetBlock()->textLabel()->text(), QString::fromLatin1(step.selected).toUpper());
    }

    // Return on a row the selection left (chosen elsewhere, not yet drawn) selects it again, as a click does.
    view->viewModel().setSelectedEntryId(list->entries().entry(3).id);
    // The view is not settled between the new id and this key. The list's current row is still
    // "five" while the view model already names row 3, "two", so Return has to bring the selection
    // back to "five".
    QTest::keyClick(list, Qt::Key_Return);
    settle(*view);
    EXPECT_EQ(selectedSource(*view), QStringLiteral("five"));
}

TEST_F(LibraryKeyboardTest, TheSelectedRowIsFocusedForAScreenReaderOnlyWhileTheListHasTheKeyboard)
{
    addSaved({QStringLiteral("house"), QStringLiteral("Haus")}, 2);
    addSaved({QStringLiteral("tree"), QStringLiteral("Baum")}, 1);
    const std::unique_ptr<Mac_LibraryView> view = makeActiveView();
    LibraryEntryListView *list = view->listColumn()->list();
    // Asks for the cell anew on each call, so the state is the present one. If the table or the
    // cell is missing, the empty state reads as neither focused nor selected.
    const auto rowState = [&](int row) {
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(list);
        QAccessibleInterface *item
            = table && table->tableInterface() ? table->tableInterface()->cellAt(row, 0) : nullptr;
        return item ? item->state() : QAccessible::State();
    };
    list->setFocus(Qt::TabFocusReason);
    settle(*view);
    // Moves off the first row on purpose: a list that jumped back to row 0 on regaining focus
    // would otherwise go unnoticed.
    QTest::keyClick(list, Qt::Key_Down);
    settle(*view);
    ASSERT_EQ(selectedSource(*view), QStringLiteral("tree"));
    EXPECT_TRUE(rowState(1).focused && rowState(1).selected);
    struct Case {
        const char *name;
        std::function<void()> leave;
    };
    // Focus leaves the list in two ways, by the Tab key and by another widget taking it directly.
    // Each round ends with the list focused again on row 1, which is where the next one begins.
    for (const Case &c :
         {Case{"Tab onward", [&] { tab(*view); }},
          Case{"a field taking the keyboard", [&] { view->listColumn()->searchField()->setFocus(); }}}) {
        SCOPED_TRACE(c.name);
        c.leave();
        settle(*view);
        ASSERT_FALSE(list->hasFocus());
        EXPECT_FALSE(rowState(1).focused) << "the keyboard is elsewhere";
        EXPECT_TRUE(rowState(1).selected) << "the row stays selected";
        EXPECT_EQ(selectedSource(*view), QStringLiteral("tree"));
        list->setFocus(Qt::TabFocusReason);
        settle(*view);
        EXPECT_TRUE(rowState(1).focused) << "back on the selected row";
        EXPECT_FALSE(rowState(0).focused);
        EXPECT_EQ(selectedSource(*view), QStringLiteral("tree"));
    }
}

TEST_F(LibraryKeyboardTest, TabReachesTheSelectedRowsBookmarkAndSpaceRemovesItFromSaved)
{
    const Word saved = addSaved({QStringLiteral("house"), QStringLiteral("Haus")}, 2);
    addRecent({QStringLiteral("tree"), QStringLiteral("Baum")}, 1);
    const std::unique_ptr<Mac_LibraryView> view = makeActiveView();
    // A new view shows the saved scope, which would leave out the history entry. Both are needed
    // here: "house", being newer, is row 0, and "tree" is there to be selected once "house" is
    // gone.
    view->viewModel().setSelectedScope(Mac_LibraryScope::all);
    settle(*view);
    LibraryEntryListView *list = view->listColumn()->list();
    StyledButton *bookmark = list->bookmarkButton();
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Home);
    settle(*view);
    ASSERT_EQ(selectedSource(*view), QStringLiteral("house"));

    // A control of its own, named by what it does, lying over the painted bookmark.
    EXPECT_EQ(roleOf(bookmark), QAccessible::Button);
    EXPECT_EQ(bookmark->accessibleName(), QStringLiteral("Remove from Saved"));
    ASSERT_TRUE(bookmark->isVisible());
    const QRect row = list->rowRect(0);
    // The button's position is relative to its own parent, so it is mapped to the list's viewport
    // before it is compared with the row.
    const QRect over(list->viewport()->mapFrom(bookmark->parentWidget(), bookmark->pos()), bookmark->size());
    EXPECT_TRUE(row.contains(over));
    EXPECT_GT(over.left(), row.center().x()) << "at the header's trailing end";
    // The pointer's clicks go through it to the list, as they did.
    EXPECT_TRUE(bookmark->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The bookmark is the next stop after the list, so a keyboard user can reach what is otherwise
    // only painted in the row.
    tab(*view);
    EXPECT_TRUE(bookmark->hasFocus());
    QTest::keyClick(bookmark, Qt::Key_Space);
    settle(*view);
    EXPECT_FALSE(LibraryRecords::fetch(context()).savedWord(saved.objectId)) << "Space removed it from Saved";

    // The history entry left selected has no bookmark: Tab goes from the list straight on.
    ASSERT_TRUE(test::spinUntil([&] {
        // The removal need not have reached the list after one settling, so the view is settled
        // again and again until the button is hidden or the wait runs out.
        settle(*view);
        return !bookmark->isVisible();
    }));
    // Focus is set back to the list so that the next Tab starts from a known place, whatever the
    // hidden button left behind.
    list->setFocus(Qt::TabFocusReason);
    tab(*view);
    EXPECT_FALSE(list->hasFocus());
    EXPECT_NE(QApplication::focusWidget(), bookmark);
}

TEST_F(LibraryKeyboardTest, TabReachesSpeakAndCopyOfEachBlockWhichShowWhileTheyHaveTheKeyboard)
{
    addSaved({QStringLiteral("house"), QStringLiteral("Haus")}, 1);
    const std::unique_ptr<Mac_LibraryView> view = makeActiveView();
    Mac_LibraryDetailPane *pane = view->detailPane();
    // A known text on the clipboard, so that finding the block's text there later proves that Copy
    // put it there.
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    LibraryDetailTextBlock *source = pane->sourceBlock();
    LibraryDetailTextBlock *target = pane->targetBlock();
    EXPECT_FALSE(source->areActionsShown());
    EXPECT_FALSE(target->areActionsShown());
    // Focus starts on the source text. Four Tabs then lead through Speak and Copy of "house" and
    // Speak and Copy of "Haus", and a fifth leaves the blocks.
    source->textLabel()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(source->textLabel()->hasFocus());
    // Each block's Speak and Copy, as they lie from left to right and top to bottom.
    for (const auto &[block, text] :
         {std::pair(source, QStringLiteral("house")), std::pair(target, QStringLiteral("Haus"))}) {
        SCOPED_TRACE(text.toStdString());
        // The text is no stop of its own: Tab comes from the text or the block above to Speak.
        tab(*view);
        ASSERT_TRUE(block->speakButton()->hasFocus());
        EXPECT_TRUE(block->areActionsShown());
        if (block == target) {
            EXPECT_FALSE(source->areActionsShown()) << "the block left behind hides its actions";
        }
        EXPECT_EQ(roleOf(block->speakButton()), QAccessible::Button);
        EXPECT_EQ(block->speakButton()->accessibleName(), QStringLiteral("Speak"));
        // The count is taken just before the key, so exactly one new utterance must come from this
        // press.
        const qsizetype said = viewSpeech->said().size();
        QTest::keyClick(block->speakButton(), Qt::Key_Space);
        ASSERT_EQ(viewSpeech->said().size(), said + 1);
        EXPECT_EQ(viewSpeech->said().last().text, text);
        // The synthesizer speaks its texts in turn. An utterance left unfinished would hold back
        // the next block's text, and its count would not rise.
        viewSpeech->finishUtterance();

        tab(*view);
        ASSERT_TRUE(block->copyButton()->hasFocus());
        EXPECT_TRUE(block->areActionsShown());
        EXPECT_EQ(roleOf(block->copyButton()), QAccessible::Button);
        EXPECT_EQ(block->copyButton()->accessibleName(), QStringLiteral("Copy"));
        QTest::keyClick(block->copyButton(), Qt::Key_Space);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
        // Put back so that the next block cannot pass on what this one copied.
        QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    }
    tab(*view);
    // Focus gone on past the last block: both hide their actions.
    EXPECT_FALSE(target->copyButton()->hasFocus());
    EXPECT_FALSE(source->areActionsShown());
    EXPECT_FALSE(target->areActionsShown());
}

TEST_F(LibraryKeyboardTest, TabReachesEachSidebarRowsMenuButtonWhichShowsWhileTheRowOrItHasTheKeyboard)
{
    addSampleLibrary();
    const std::unique_ptr<Mac_LibraryView> view = makeActiveView();
    Mac_LibrarySidebarButton *row = sidebarRow(*view, QStringLiteral("tag-Greetings"));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->isMoreButtonShown());
    // The menu button is hidden at rest. Focus on the row has to show it first, so that the next
    // Tab can land on it.
    row->setFocus(Qt::TabFocusReason);
    settle(*view);
    EXPECT_TRUE(row->isMoreButtonShown()) << "the row's keyboard focus shows it as the pointer does";
    tab(*view);
    StyledButton *more = row->moreButton();
    ASSERT_TRUE(more->hasFocus());
    EXPECT_TRUE(row->isMoreButtonShown());
    EXPECT_EQ(roleOf(more), QAccessible::Button);
    EXPECT_EQ(more->accessibleName(), QStringLiteral("More for Greetings")) << "says whose menu it opens";
    QTest::keyClick(more, Qt::Key_Space);
    // The menu is looked up among the row's children, so it must belong to the row whose button
    // opened it.
    auto *menu = row->findChild<QMenu *>();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_EQ(menu->actions().value(0)->text(), QStringLiteral("Delete"));
    menu->close();
    // An open menu can take activation from the window, so the window is made active again before
    // focus is checked further.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));

    // The next row follows its menu button; the button fades out behind it.
    more->setFocus(Qt::TabFocusReason);
    tab(*view);
    auto *next = qobject_cast<Mac_LibrarySidebarButton *>(QApplication::focusWidget());
    ASSERT_TRUE(next);
    EXPECT_NE(next, row);
    // Focus has moved to the next row, so the menu button there shows and this one does not: the
    // state follows focus from row to row.
    EXPECT_FALSE(row->isMoreButtonShown());
    EXPECT_TRUE(next->isMoreButtonShown());
}

// The focused row and the focused sidebar row in both schemes, each unlike the window at rest.
TEST_F(LibraryKeyboardTest, FocusedStatesScreenshots)
{
    addSampleLibrary();
    const QString folder = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/library");
    // Saving an image does not create missing folders, so the folder must exist before the first
    // shot.
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString schemeName = scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
        SCOPED_TRACE(schemeName.toStdString());
        // The scheme is forced before the window is built, so the window is made in that scheme
        // from the start.
        Appearance::setForcedColorScheme(scheme);
        const std::unique_ptr<Mac_LibraryView> view = makeActiveView();
        LibraryEntryListView *list = view->listColumn()->list();
        Mac_LibrarySidebarButton *tag = sidebarRow(*view, QStringLiteral("tag-Greetings"));
        ASSERT_TRUE(tag);
        // A new window may already have a focused widget. Its mark would be part of the image at
        // rest and would spoil both comparisons.
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        settle(*view);
        const QImage still = view->grab().toImage();
        const struct {
            const char *name;
            QWidget *focused;
        } shots[] = {{"focused-row", list}, {"focused-sidebar-row", tag}};
        for (const auto &shot : shots) {
            SCOPED_TRACE(shot.name);
            shot.focused->setFocus(Qt::TabFocusReason);
            settle(*view);
            ASSERT_TRUE(shot.focused->hasFocus());
            const QImage focused = view->grab().toImage();
            // The loops below read both images at the same coordinates, so their sizes must match.
            ASSERT_EQ(focused.size(), still.size());
            // The change lies on the focused control, nowhere else.
            const QRect on(shot.focused->mapTo(view.get(), QPoint(0, 0)), shot.focused->size());
            int inside = 0, outside = 0;
            for (int y = 0; y < still.height(); ++y) {
                for (int x = 0; x < still.width(); ++x) {
                    // Pixels are counted in device units, the control's rectangle in logical ones.
                    // At a pixel ratio of 2, pixel (200, 100) is point (100, 50), hence the
                    // division.
                    if (focused.pixel(x, y) != still.pixel(x, y))
                        ++(on.contains(QPoint(x, y) / focused.devicePixelRatio()) ? inside : outside);
                }
            }
            EXPECT_GT(inside, 100) << "the focus shows";
            // Up to 19 changed pixels elsewhere are tolerated. In the second shot this also shows
            // that the list has lost its focus mark, since a mark left there would count as
            // outside the sidebar row.
            EXPECT_LT(outside, 20);
            // The names join shot and scheme, as in "focused-row-dark.png", so the four images do
            // not overwrite one another.
            EXPECT_TRUE(focused.save(folder + QStringLiteral("/%1-%2.png").arg(QLatin1String(shot.name), schemeName)));
        }
    }
}

} // namespace
