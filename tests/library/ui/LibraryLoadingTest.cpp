#include "Quillbox/library/model/LibraryActions.h"
#include "Quillbox/library/model/LibraryLoader.h"
#include "Quillbox/library/model/LibraryTags.h"
#include "Quillbox/library/model/Mac_LibraryViewModel.h"
#include "Quillbox/library/ui/LibraryEntryListModel.h"
#include "Quillbox/library/ui/LibraryEntryListView.h"
#include "Quillbox/library/ui/Mac_LibraryListColumn.h"
#include "Quillbox/library/ui/Mac_LibrarySidebar.h"
#include "Quillbox/library/ui/Mac_LibrarySidebarButton.h"
#include "library/ui/LibraryViewFixture.h"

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
    static constexpr int savedCount = Mac_LibraryView::firstPageSize + 20;

    // Shown with no turn of the event loop, so that the worker's read has not arrived yet.
    std::unique_ptr<Mac_LibraryView> openUnsettled()
    {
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
        QSignalSpy loaded(&view, &Mac_LibraryView::loaded);
        if (view.isLoading()) {
            ASSERT_TRUE(loaded.wait(60'000));
        }
        settle(view);
    }

    static const LibraryEntryListModel &rows(const Mac_LibraryView &view)
    {
        return view.listColumn()->list()->entries();
    }
    static QString savedRowCount(const Mac_LibraryView &view)
    {
        return view.sidebar()->rows().value(0)->accessibleDescription();
    }
};

TEST_F(LibraryLoadingTest, ALargeLibraryOpensOnItsNewestRowsWithoutCountsAndShowsAllOnceRead)
{
    addSavedWords(savedCount);
    const std::unique_ptr<Mac_LibraryView> view = openUnsettled();
    ASSERT_TRUE(view->isLoading());
    ASSERT_EQ(rows(*view).rowCount(), Mac_LibraryView::firstPageSize);
    EXPECT_EQ(rows(*view).entry(0).sourceWord, QStringLiteral("word %1").arg(savedCount - 1));
    EXPECT_EQ(view->listColumn()->countLabel()->text(), QString()) << "no count of part of the library";
    EXPECT_EQ(savedRowCount(*view), QString());

    awaitLoaded(*view);
    EXPECT_FALSE(view->isLoading());
    ASSERT_EQ(rows(*view).rowCount(), savedCount);
    EXPECT_EQ(rows(*view).entry(savedCount - 1).sourceWord, QStringLiteral("word 0"));
    EXPECT_EQ(view->listColumn()->countLabel()->text(), QString::number(savedCount));
    EXPECT_EQ(savedRowCount(*view), QStringLiteral("%1 entries").arg(savedCount));
    EXPECT_EQ(view->actions().libraryData().tagCounts.value(QStringLiteral("even")), savedCount / 2);
    EXPECT_EQ(view->viewModel().selectedEntryId(), rows(*view).entry(0).id) << "the selection stays on the newest";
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
    oldest.userTagsJSON = QStringLiteral(R"(["odd","late"])");
    context().update(oldest);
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
        int word;
        std::function<void(LibraryActions &, const Mac_LibraryEntry &)> act;
        qsizetype savedWordsOfTheKey;
    };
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
        const std::optional<Mac_LibraryEntry> entry = Mac_LibraryEntry::makeFromRecent(recent, std::nullopt);
        ASSERT_TRUE(entry);

        c.act(view->actions(), *entry);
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

    view->actions().addTag(QStringLiteral("late"), *entry);
    EXPECT_EQ(loader->findChildren<QFutureWatcherBase *>().size(), watchers) << "no read started to be abandoned";
    EXPECT_FALSE(loader->isLoading());
    EXPECT_FALSE(view->isLoading());
    const Word written = context()
                             .fetch<Word>(FetchRequest().where(QStringLiteral("sourceWord"), QStringLiteral("word 0")))
                             .objects.value(0);
    EXPECT_EQ(LibraryTags::decodeTagsJSON(written.userTagsJSON), (QList<QString>{"even", "late"}));
    settle(*view);
    EXPECT_EQ(view->actions().libraryData().tagCounts.value(QStringLiteral("late")), 1);
    EXPECT_EQ(savedRowCount(*view), QStringLiteral("%1 entries").arg(savedCount));
}

TEST_F(LibraryLoadingTest, AWindowClosedWhileItsLibraryIsReadLeavesTheReadBehindHarmlessly)
{
    addSavedWords(savedCount);
    openUnsettled().reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    // A window opened after it reads the library afresh.
    const std::unique_ptr<Mac_LibraryView> view = openUnsettled();
    awaitLoaded(*view);
    EXPECT_EQ(rows(*view).rowCount(), savedCount);
}

} // namespace
