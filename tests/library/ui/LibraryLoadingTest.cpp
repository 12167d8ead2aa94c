/*
 * Opens the library window over a store with more saved words than its first page holds and checks
 * it at three moments: right after it is shown, when the store's counts arrive, and once every row
 * is read. The tests fill the store first, open the window without a turn of the event loop, and
 * then act or write while the read is still under way. Signals from the view mark the later
 * moments, and awaitLoaded() brings a window to its final state. The remaining tests cover
 * selection across a second read and a window closed in the middle of one.
 */
#include "Quillbox/library/model/LibraryActions.h"
#include "Quillbox/library/model/LibraryLoader.h"
#include "Quillbox/library/model/LibraryTags.h"
#include "Quillbox/library/model/Mac_LibraryViewModel.h"
#include "Quillbox/library/ui/LibraryDetailTextBlock.h"
#include "Quillbox/library/ui/LibraryEntryListModel.h"
#include "Quillbox/library/ui/LibraryEntryListView.h"
#include "Quillbox/library/ui/Mac_LibraryDetailPane.h"
#include "Quillbox/library/ui/Mac_LibraryListColumn.h"
#include "Quillbox/library/ui/Mac_LibrarySidebar.h"
#include "Quillbox/library/ui/Mac_LibrarySidebarButton.h"
#include "library/ui/LibraryViewFixture.h"

#include "support/DrawnText.h"

#include <QDir>
#include <QFutureWatcher>
#include <QLabel>
#include <QSignalSpy>
#include <QThreadPool>

using namespace quillbox;

namespace {

// A library of more saved words than the window reads when it opens.
class LibraryLoadingTest : public test::LibraryViewFixture
{
protected:
    // The newest word has the highest number, so the first page ends at "word 20" and words 0 to
    // 19 lie beyond it. The tests use "word 0" for a row the first page cannot hold. The total
    // must stay even: the tests expect exactly half the words under "even" and half under "odd".
    static constexpr int savedCount = Mac_LibraryView::firstPageSize + 20;

    // Shown with no turn of the event loop, so that the worker's read has not arrived yet.
    std::unique_ptr<Mac_LibraryView> openUnsettled()
    {
        // Built by hand because makeView() settles the window, and settling runs the event loop.
        // The fake engine is not kept in viewSpeech, which stays null for windows opened here.
        LibraryViewServices services;
        services.speechSynthesizer
            = std::make_unique<SpeechSynthesizer>(std::unique_ptr<SpeechEngine>(new test::FakeSpeechEngine));
        auto view = std::make_unique<Mac_LibraryView>(std::move(services));
        view->resize(920, 560);
        view->show();
        return view;
    }

    static void awaitLoaded(Mac_LibraryView &view)
    {
        // The spy is in place before the state is asked for. A window that has already loaded
        // skips the wait, which would otherwise run its full minute for a signal that has gone by.
        // A failed assertion leaves just this helper, so the calling test carries on with its own
        // checks.
        QSignalSpy loaded(&view, &Mac_LibraryView::loaded);
        if (view.isLoading()) {
            ASSERT_TRUE(loaded.wait(60'000));
        }
        settle(view);
    }

    // The reference is into the view's own model, so it must not outlive the view.
    static const LibraryEntryListModel &rows(const Mac_LibraryView &view)
    {
        return view.listColumn()->list()->entries();
    }
    // Relies on the saved row being the first in the sidebar, as the expected list in the first
    // test has it. The text is empty until the counts are known.
    static QString savedRowCount(const Mac_LibraryView &view)
    {
        return view.sidebar()->rows().value(0)->accessibleDescription();
    }
    // Every sidebar row's count as heard, then the list's count.
    static QStringList countsShown(const Mac_LibraryView &view)
    {
        // Gives lines such as "tag-Trip: 1 entry" in the sidebar's order, so one comparison checks
        // the rows, their order and the plural forms together.
        QStringList shown;
        for (const Mac_LibrarySidebarButton *row : view.sidebar()->rows())
            shown.append(row->row().id + QStringLiteral(": ") + row->accessibleDescription());
        shown.append(QStringLiteral("listed: ") + view.listColumn()->countLabel()->text());
        return shown;
    }
};

TEST_F(LibraryLoadingTest, ALargeLibraryOpensOnItsNewestRowsWithTheStoresCountsAndShowsAllOnceRead)
{
    addSavedWords(savedCount);
    // The oldest saved word, beyond the first page, is a recent translation too, with a tag of its own.
    addRecent({"word 0", "Wort 0"}, savedCount + 1, QStringLiteral(R"(["Trip"])"));
    addRecent({"only recent", "nur neu"}, savedCount + 2);
    const std::unique_ptr<Mac_LibraryView> view = openUnsettled();
    ASSERT_TRUE(view->isLoading());
    // The first page is already there although no event has been processed, so it was read while
    // the window was being opened and not by the worker.
    ASSERT_EQ(rows(*view).rowCount(), Mac_LibraryView::firstPageSize);
    EXPECT_EQ(rows(*view).entry(0).sourceWord, QStringLiteral("word %1").arg(savedCount - 1));
    EXPECT_EQ(view->listColumn()->countLabel()->text(), QString()) << "no count of part of the library";
    EXPECT_EQ(savedRowCount(*view), QString());

    // What the sidebar and the list's count show when the store's counts arrive, the rows still being read.
    QStringList whileLoading;
    // Noted inside the slot, because the rows may have arrived by the time the wait below returns.
    bool wasLoading = false;
    QImage picture;
    testing::AssertionResult drawnWhole = testing::AssertionFailure();
    // The slot runs while the signal is being emitted, which is the one moment when the counts are
    // in and the rest of the rows are not. Assertions on what it gathers wait until the signal is
    // known to have come.
    QObject::connect(view.get(), &Mac_LibraryView::counted, view.get(), [&] {
        wasLoading = view->isLoading();
        whileLoading = countsShown(*view);
        // Laid out as the next turn of the event loop lays it out, before it paints.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        picture = view->grab().toImage();
        drawnWhole = test::textsDrawnWhole(*view, picture);
    });
    QSignalSpy counted(view.get(), &Mac_LibraryView::counted);
    ASSERT_TRUE(counted.wait(60'000));
    EXPECT_TRUE(wasLoading);
    // "only recent" makes the total one more than the saved words. The recent "word 0" shares its
    // translation with a saved word, so it adds no entry, just its tag. That tag belongs to a row
    // beyond the first page, so its count cannot have come from the rows read so far.
    const QStringList expected{QStringLiteral("saved: %1 entries").arg(savedCount),
                               QStringLiteral("all: %1 entries").arg(savedCount + 1),
                               QStringLiteral("tag-English: %1 entries").arg(savedCount + 1),
                               QStringLiteral("tag-German: %1 entries").arg(savedCount + 1),
                               QStringLiteral("tag-Trip: 1 entry"),
                               QStringLiteral("tag-even: %1 entries").arg(savedCount / 2),
                               QStringLiteral("tag-odd: %1 entries").arg(savedCount / 2),
                               QStringLiteral("listed: %1").arg(savedCount)};
    EXPECT_EQ(whileLoading, expected);
    QDir().mkpath(QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/library"));
    EXPECT_TRUE(picture.save(QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/library/loading-light.png")));
    EXPECT_TRUE(drawnWhole) << "every count and title is drawn whole while the rows are read";

    awaitLoaded(*view);
    EXPECT_FALSE(view->isLoading());
    ASSERT_EQ(rows(*view).rowCount(), savedCount);
    EXPECT_EQ(rows(*view).entry(savedCount - 1).sourceWord, QStringLiteral("word 0"));
    // The same list again: counting the rows once they are all read must agree with what the store
    // counted, or the numbers would jump as loading ends.
    EXPECT_EQ(countsShown(*view), expected);
    EXPECT_EQ(view->viewModel().selectedEntryId(), rows(*view).entry(0).id) << "the selection stays on the newest";
}

TEST_F(LibraryLoadingTest, TheListsCountWhileLoadingFollowsTheScopeAndTheTagFilter)
{
    addSavedWords(savedCount);
    addRecent({"only recent", "nur neu"}, savedCount + 2, QStringLiteral(R"(["even"])"));
    const std::unique_ptr<Mac_LibraryView> view = openUnsettled();
    QStringList whileLoading;
    QObject::connect(view.get(), &Mac_LibraryView::counted, view.get(), [&] {
        // Each change renders at once, the rows still being read.
        for (const auto &[scope, tags] : {std::pair{Mac_LibraryScope::all, QSet<QString>{"even"}},
                                          std::pair{Mac_LibraryScope::saved, QSet<QString>{"even"}},
                                          std::pair{Mac_LibraryScope::all, QSet<QString>{}}}) {
            // Both values are set before rendering, so the label is read for the finished pair and
            // not for a new scope with the previous tags.
            view->viewModel().setSelectedScope(scope);
            view->viewModel().setSelectedTags(tags);
            view->renderNow();
            // The flag is written as a number, so a leading 1 proves that the window was still
            // loading when the count was read.
            whileLoading.append(
                QStringLiteral("%1 %2").arg(view->isLoading()).arg(view->listColumn()->countLabel()->text()));
        }
    });
    QSignalSpy counted(view.get(), &Mac_LibraryView::counted);
    ASSERT_TRUE(counted.wait(60'000));
    // The recent word is tagged "even" too: it adds one to that half in the scope of all, drops
    // out in the saved scope, and adds one to the whole when no tag is chosen.
    EXPECT_EQ(whileLoading,
              (QStringList{QStringLiteral("1 %1").arg(savedCount / 2 + 1), QStringLiteral("1 %1").arg(savedCount / 2),
                           QStringLiteral("1 %1").arg(savedCount + 1)}));
    // Lets the read finish before the window goes; closing in the middle of a read has its own
    // test below.
    awaitLoaded(*view);
}

TEST_F(LibraryLoadingTest, AWriteWhileTheLibraryIsReadIsInWhatTheWindowShowsOnceRead)
{
    addSavedWords(savedCount);
    const std::unique_ptr<Mac_LibraryView> view = openUnsettled();
    ASSERT_TRUE(view->isLoading());
    // The oldest word is beyond the first page.
    Word oldest = context()
                      .fetch<Word>(FetchRequest().where(QStringLiteral("sourceWord"), QStringLiteral("word 0")))
                      .objects.value(0);
    // Replaces "even" with "odd" and adds a new tag, so the count of "even" must fall by one and
    // "late" must appear once. Rows read before the write would show neither.
    oldest.userTagsJSON = QStringLiteral(R"(["odd","late"])");
    context().update(oldest);
    // A save that succeeds gives a value that tests as false.
    ASSERT_FALSE(context().save());

    awaitLoaded(*view);
    const LibraryData data = view->actions().libraryData();
    EXPECT_EQ(data.tagCounts.value(QStringLiteral("late")), 1);
    EXPECT_EQ(data.tagCounts.value(QStringLiteral("even")), savedCount / 2 - 1);
    ASSERT_EQ(rows(*view).rowCount(), savedCount);
    EXPECT_TRUE(rows(*view).entry(savedCount - 1).userTags.contains(QStringLiteral("late")));
}

TEST_F(LibraryLoadingTest, AnActionWhileTheLibraryIsReadWorksOnEveryRecordOfTheTranslation)
{
    addSavedWords(savedCount);
    // A recent word of each of the two oldest saved words: its entry is on the first page, the
    // saved word of its key beyond it.
    struct Case {
        // The number of the word, the action taken on its recent entry, and how many saved words
        // with that source must be left afterwards.
        int word;
        std::function<void(LibraryActions &, const Mac_LibraryEntry &)> act;
        qsizetype savedWordsOfTheKey;
    };
    // Deleting must also remove the saved word that is not on the first page. Saving must find
    // that word and not add a second one. The cases share one store, so each takes a word of its
    // own.
    const Case cases[] = {
        {0, [](LibraryActions &actions, const Mac_LibraryEntry &entry) { actions.deleteEntry(entry); }, 0},
        {1, [](LibraryActions &actions, const Mac_LibraryEntry &entry) { actions.saveEntry(entry); }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        const QString source = QStringLiteral("word %1").arg(c.word);
        const RecentWord recent = addRecent({source, QStringLiteral("Wort %1").arg(c.word)}, savedCount + c.word);
        const std::unique_ptr<Mac_LibraryView> view = openUnsettled();
        ASSERT_TRUE(view->isLoading());
        // The entry is built from the recent word alone, with nothing given for the saved one, so
        // the action has to find the saved record by itself.
        const std::optional<Mac_LibraryEntry> entry = Mac_LibraryEntry::makeFromRecent(recent, std::nullopt);
        ASSERT_TRUE(entry);

        c.act(view->actions(), *entry);
        // Asked of the store directly after the action, with no turn of the event loop, so the
        // action cannot have put its work off until loading ends.
        EXPECT_EQ(context().fetch<Word>(FetchRequest().where(QStringLiteral("sourceWord"), source)).objects.size(),
                  c.savedWordsOfTheKey);
        awaitLoaded(*view);
    }
}

TEST_F(LibraryLoadingTest, AnActionRightAfterAWriteReadsEveryRowAtOnceAndStartsNoReadOnTheWorker)
{
    addSavedWords(savedCount);
    const std::unique_ptr<Mac_LibraryView> view = openUnsettled();
    ASSERT_TRUE(view->isLoading());
    const LibraryLoader *loader = view->findChild<LibraryLoader *>();
    ASSERT_TRUE(loader);
    // The write abandons the read under way; the action follows before the event loop turns.
    Word oldest = context()
                      .fetch<Word>(FetchRequest().where(QStringLiteral("sourceWord"), QStringLiteral("word 0")))
                      .objects.value(0);
    oldest.userTagsJSON = QStringLiteral(R"(["even"])");
    context().update(oldest);
    ASSERT_FALSE(context().save());
    const std::optional<Mac_LibraryEntry> entry = Mac_LibraryEntry::makeFromSaved(oldest);
    ASSERT_TRUE(entry);
    // A read started on the worker leaves its watcher behind until the event loop turns.
    const qsizetype watchers = loader->findChildren<QFutureWatcherBase *>().size();

    // The action needs the complete rows, so it reads them here and now. That leaves nothing to
    // load, which the two checks of isLoading() confirm before any event is processed.
    view->actions().addTag(QStringLiteral("late"), *entry);
    EXPECT_EQ(loader->findChildren<QFutureWatcherBase *>().size(), watchers) << "no read started to be abandoned";
    EXPECT_FALSE(loader->isLoading());
    EXPECT_FALSE(view->isLoading());
    const Word written = context()
                             .fetch<Word>(FetchRequest().where(QStringLiteral("sourceWord"), QStringLiteral("word 0")))
                             .objects.value(0);
    // The tag from the write just before is kept and the new one follows it; an action working on
    // rows read earlier could lose that write.
    EXPECT_EQ(LibraryTags::decodeTagsJSON(written.userTagsJSON), (QList<QString>{"even", "late"}));
    settle(*view);
    EXPECT_EQ(view->actions().libraryData().tagCounts.value(QStringLiteral("late")), 1);
    EXPECT_EQ(savedRowCount(*view), QStringLiteral("%1 entries").arg(savedCount));
}

TEST_F(LibraryLoadingTest, ASelectionBeyondTheNewestRowsStaysWhileTheLibraryIsReadAgain)
{
    addSavedWords(savedCount);
    const std::unique_ptr<Mac_LibraryView> view = openUnsettled();
    awaitLoaded(*view);
    // Fetches afresh at each call, so the word is as the store holds it at that moment.
    const auto word = [](int i) {
        return context()
            .fetch<Word>(FetchRequest().where(QStringLiteral("sourceWord"), QStringLiteral("word %1").arg(i)))
            .objects.value(0);
    };
    const Word oldest = word(0);
    view->viewModel().setSelectedEntryId(savedId(oldest));
    settle(*view);
    ASSERT_EQ(view->viewModel().selectedEntryId(), savedId(oldest));

    // A deletion has the rows read again, the newest first.
    WordController::remove(context(), word(savedCount - 1));
    // Settling first lets the deletion start its new read. awaitLoaded() alone would return at
    // once if the read had not begun.
    settle(*view);
    awaitLoaded(*view);
    // The new first page does not hold "word 0", so a selection checked against that page alone
    // would have moved to another row.
    EXPECT_EQ(view->viewModel().selectedEntryId(), savedId(oldest));
    EXPECT_EQ(view->detailPane()->sourceBlock()->textLabel()->text(), QStringLiteral("word 0"));
}

TEST_F(LibraryLoadingTest, AWindowClosedWhileItsLibraryIsReadLeavesTheReadBehindHarmlessly)
{
    addSavedWords(savedCount);
    // The window is destroyed in the same statement that opens it, before the worker's result can
    // be delivered.
    openUnsettled().reset();
    // Waits for the worker to end, then processes the events it may have left for the main thread.
    // Nothing is asserted here: the step passes by getting through with the window gone.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    // A window opened after it reads the library afresh.
    const std::unique_ptr<Mac_LibraryView> view = openUnsettled();
    awaitLoaded(*view);
    EXPECT_EQ(rows(*view).rowCount(), savedCount);
}

} // namespace
