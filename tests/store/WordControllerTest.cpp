/*
 * Checks the controller that keeps the local word store and the cloud library in step. A pull goes
 * inward: it fetches, copies legacy words to the library in batches, marks the migration and then
 * replaces the local words, so a failure on the way leaves the local ones as they were. Saving,
 * updating details and removing change the local store first and send the change to the cloud in
 * the background, which is why those cases wait for the shared status to go idle. The cases
 * compare local words, cloud documents, call counts and that status.
 */
#include "LibraryCloudFixture.h"

#include "Quillbox/platform/widgets/WidgetTimelines.h"
#include "Quillbox/store/BrindlexModel.h"
#include "Quillbox/store/WordCloudSyncOperation.h"
#include "Quillbox/store/WordController.h"
#include "support/TestEnvironment.h"

using namespace quillbox;
using quillbox::test::awaitCloud;
using quillbox::test::FaultInjectingCloudDocuments;
using Op = FaultInjectingCloudDocuments::Operation;
using Kind = WordCloudSyncState::Case;

namespace {

// Runs on each backend of the binary.
class WordControllerTest : public ::testing::WithParamInterface<test::CloudBackendKind>,
                           public test::LibraryCloudFixture
{
protected:
    WordControllerTest()
        : LibraryCloudFixture(GetParam())
    {
    }

    // This controller is shared between the cases, so a pull has to end within the case that
    // started it; a second one returns at once while the first runs.
    WordController &controller = WordController::shared();

    // Runs the event loop until the coroutine has ended, so the caller can check results on the
    // next line.
    void pull() { QCoro::waitFor(controller.syncWordsWithCloud()); }
    // Words without a source appear as a placeholder and are not dropped, so an unexpected one
    // still shows up in a comparison.
    static QStringList localSources()
    {
        QStringList sources;
        for (const Word &word : localWords())
            sources.append(word.sourceWord.value_or(QStringLiteral("<none>")));
        sources.sort();
        return sources;
    }
    // The target language is Spanish here, so the keys read like "en#hello#es#hola", while the
    // seeded words use "de".
    static TranslatedText translation(const QString &source, const QString &target)
    {
        return TranslatedText(TranslatedText::SourceWord(source, QStringLiteral("en")),
                              TranslatedText::TargetWord(target, QStringLiteral("es")));
    }
};

// A pull replaces, it does not merge: afterwards the local store holds exactly the living cloud
// words, with the cloud's field values.
TEST_P(WordControllerTest, APullReplacesTheLocalLibraryWithTheCloudOne)
{
    seed(library(), 1000);
    // The cloud wins: a local word with a cloud key is overwritten, one the cloud lacks goes.
    Word kept = insertLocalWord(QStringLiteral("word 7"), QStringLiteral("Wort 7"));
    // These two values exist only locally. If the pull merged fields, they would survive it.
    kept.userTagsJSON = QStringLiteral(R"(["local"])");
    kept.checkedTimes = 9;
    context().update(kept);
    // save() returns an error value that is empty on success, so the false result is the good one.
    ASSERT_FALSE(context().save());
    insertLocalWord(QStringLiteral("only here"), QStringLiteral("nur hier"));
    // Without a key this word can match nothing in the cloud, so it has to go as well; the exact
    // count of 1000 below covers it.
    Word noKey;
    context().insert(noKey);
    ASSERT_FALSE(context().save());
    // A tombstone with the key of a local word takes that word away and is not restored.
    insertLocalWord(QStringLiteral("buried"), QStringLiteral("begraben"));
    awaitCloud(documents.setMerge(library().document("TOMB"),
                                  {{"pkey", "en#buried#de#begraben"}, {"deletedAt", CloudTimestamp(5, 0)}}));
    int changes = 0;
    const QObject receiver;
    // The comparison adds 1 for a change to "Word" and 0 for other entities.
    QObject::connect(&CoreDataController::persistentContainer(), &PersistentStore::changed, &receiver,
                     [&](const QString &entity) { changes += entity == QLatin1String("Word"); });

    pull();

    const QList<Word> words = localWords();
    ASSERT_EQ(words.size(), 1000);
    QSet<QString> keys;
    for (const Word &word : words)
        keys.insert(word.pkey.value_or(QString()));
    // The count alone would accept a duplicate in place of a lost word. Checking every key from 0
    // to 999 rules that out.
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(keys.contains(QStringLiteral("en#word %1#de#Wort %1").arg(i))) << i;
    const Word seven = *std::find_if(words.begin(), words.end(),
                                     [](const Word &w) { return w.sourceWord == QLatin1String("word 7"); });
    EXPECT_EQ(seven.id, QUuid::fromString(wordFields(7).value("id").toString()));
    EXPECT_EQ(seven.userTagsJSON, R"(["seeded"])");
    // The cloud document has no such field, so the local 9 is cleared and not kept.
    EXPECT_EQ(seven.checkedTimes, std::nullopt);
    // The seeded creation times are a fixed base plus the word's index, so word 7 has 7 seconds
    // added.
    EXPECT_EQ(seven.createdAt, QDateTime::fromSecsSinceEpoch(1'600'000'007, Qt::UTC));
    EXPECT_EQ(WordCloudSyncStatus::shared().state().kind(), Kind::Synced);
    EXPECT_FALSE(controller.isSyncing());
    EXPECT_GT(changes, 0);
    EXPECT_TRUE(reporter.reports().isEmpty());
    // The removal is local only: the cloud keeps every document.
    EXPECT_EQ(documentsOf(library()).size(), 1001);

    // A second pull over the same data must add no copies.
    pull();
    EXPECT_EQ(localWords().size(), 1000);
}

TEST_P(WordControllerTest, WithoutAUserThePullMarksUnavailableAndChangesNothing)
{
    insertLocalWord(QStringLiteral("local"), QStringLiteral("lokal"));
    auth.setCurrentUser(std::nullopt);
    faults.clearCalls();
    pull();
    EXPECT_EQ(WordCloudSyncStatus::shared().state().kind(), Kind::Unavailable);
    // A pull that stops for lack of a user must not leave itself counted, or the status would
    // never go idle.
    EXPECT_EQ(WordCloudSyncStatus::shared().activeOperations(), 0);
    EXPECT_EQ(localSources(), QStringList{"local"});
    EXPECT_EQ(faults.callCount(Op::Any), 0);
}

TEST_P(WordControllerTest, AFailedFetchShowsTheFailureAndLeavesLocalWords)
{
    insertLocalWord(QStringLiteral("local"), QStringLiteral("lokal"));
    faults.failNext(Op::GetDocuments);
    pull();
    // The state shows only the plain error text, while the report checked below also has the
    // operation's name and the error domain.
    EXPECT_EQ(WordCloudSyncStatus::shared().state(), WordCloudSyncState::failed("The service is unavailable."));
    EXPECT_EQ(localSources(), QStringList{"local"});
    // The flag has to be reset after a failure too; if it stayed set, later pulls would return
    // without doing anything.
    EXPECT_FALSE(controller.isSyncing());
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_TRUE(reporter.reports().first().message.contains("syncWordsWithCloud Error Domain=CloudDocuments"));
}

TEST_P(WordControllerTest, ASecondPullWhileOneRunsReturnsAtOnce)
{
    seed(library(), 3);
    // Holds the first pull at its read of the user document, so it is surely still running when
    // the second one is made.
    faults.delayNext(Op::GetDocument, std::chrono::milliseconds(100));
    // The task starts at once and runs to its first wait, so the flag and the count are already
    // set when the call returns.
    QCoro::Task<> first = controller.syncWordsWithCloud();
    EXPECT_TRUE(controller.isSyncing());
    EXPECT_EQ(WordCloudSyncStatus::shared().activeOperations(), 1);
    const int callsBefore = faults.callCount(Op::Any);
    pull();
    EXPECT_EQ(faults.callCount(Op::Any), callsBefore);
    EXPECT_EQ(WordCloudSyncStatus::shared().activeOperations(), 1);
    EXPECT_EQ(WordCloudSyncStatus::shared().state().kind(), Kind::Syncing);
    // The first pull is still under way and must end before its result is checked and the case is
    // left.
    QCoro::waitFor(first);
    EXPECT_EQ(localWords().size(), 3);
}

TEST_P(WordControllerTest, LegacyWordsMigrateInCommitsOf450AndTheMigrationIsMarked)
{
    seed(legacy(), 451);
    pull();
    // A commit takes at most 450 words, so 451 is the smallest number that needs a second one,
    // here with a single word.
    EXPECT_EQ(faults.committedBatchSizes(), (QList<qsizetype>{450, 1}));
    EXPECT_EQ(documentsOf(library()).size(), 451);
    EXPECT_EQ(localWords().size(), 451);
    const CloudFields user = awaitCloud(documents.getDocument(userDocument())).fields();
    EXPECT_EQ(user.value("librarySchemaVersion"), CloudValue(2));
    // The copy sets the author to the signed-in account.
    EXPECT_EQ(documentsOf(library()).first().fields().value("authorId"), CloudValue("alice"));

    // Migrated: the next pull neither reads the legacy words nor writes a batch.
    faults.clearCalls();
    pull();
    EXPECT_TRUE(faults.committedBatchSizes().isEmpty());
    EXPECT_EQ(faults.callCount(Op::GetDocuments), 1);
}

TEST_P(WordControllerTest, AFailedBatchKeepsTheFirstAndTheNextPullRetries)
{
    seed(legacy(), 1000);
    // Lets one commit through and fails the second, so 450 of the 1000 words are copied before the
    // pull breaks off.
    faults.failNext(Op::Commit, 1);
    pull();
    EXPECT_EQ(faults.committedBatchSizes(), QList<qsizetype>{450});
    EXPECT_EQ(documentsOf(library()).size(), 450);
    EXPECT_EQ(WordCloudSyncStatus::shared().state().kind(), Kind::Failed);
    // The mark is written only after all batches have succeeded. Its absence is what makes the
    // next pull read the legacy words again.
    EXPECT_FALSE(awaitCloud(documents.getDocument(userDocument())).exists());
    // Local words are replaced after the migration, so a pull that fails there has not stored
    // anything yet.
    EXPECT_TRUE(localWords().isEmpty());

    faults.clearCalls();
    pull();
    // Words already copied are skipped: 550 remain, in commits of 450 and 100.
    EXPECT_EQ(faults.committedBatchSizes(), (QList<qsizetype>{450, 100}));
    EXPECT_EQ(documentsOf(library()).size(), 1000);
    EXPECT_EQ(localWords().size(), 1000);
    EXPECT_EQ(WordCloudSyncStatus::shared().state().kind(), Kind::Synced);
}

TEST_P(WordControllerTest, LegacyWordsWithoutIdOrUnderATombstoneKeyAreNotCopied)
{
    awaitCloud(
        documents.setMerge(library().document("TOMB"), {{"pkey", "en#a#de#A"}, {"deletedAt", CloudTimestamp(1, 0)}}));
    // This word has a valid id, so the tombstone with its key is the only reason not to copy it.
    awaitCloud(documents.setMerge(legacy().document("L1"),
                                  {{"pkey", "en#a#de#A"}, {"id", Record::uuidText(QUuid::createUuid())}}));
    // No tombstone has this key; here it is the missing id that prevents the copy.
    awaitCloud(documents.setMerge(legacy().document("L2"), {{"pkey", "en#b#de#B"}, {"sourceWord", "b"}}));
    pull();
    // With nothing left to copy, no commit is made, not even an empty one.
    EXPECT_TRUE(faults.committedBatchSizes().isEmpty());
    EXPECT_EQ(documentsOf(library()).size(), 1);
    // Both were chosen by the fetch, so the local library holds them.
    EXPECT_EQ(localWords().size(), 2);
}

// Saving does not look for an existing word with the same key: two saves of one translation give
// two local words sharing a key.
TEST_P(WordControllerTest, SavingStoresTheWordAndPushesIt)
{
    WordAnalysis analysis{
        {TranslationExample(QStringLiteral("hello"), QStringLiteral("hola"))}, QStringLiteral("A greeting."), {}};
    // The counter is shared and may already be above zero, so the check further down compares
    // against this starting value.
    const int reloads = WidgetTimelines::shared().reloadRequestCount();
    controller.saveWord(translation("hello", "hola"), std::nullopt, {}, {});
    controller.saveWord(translation("hello", "hola"), analysis, {}, {QStringLiteral("greeting")});
    ASSERT_TRUE(waitUntilIdle());

    const QList<Word> words = localWords();
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words.at(0).pkey, "en#hello#es#hola");
    EXPECT_EQ(words.at(1).pkey, "en#hello#es#hola");
    // The word is picked by its missing tags and not by position, as both have the same key and
    // their order is not relied on.
    const auto plain = std::find_if(words.begin(), words.end(), [](const Word &w) { return !w.userTagsJSON; });
    ASSERT_NE(plain, words.end());
    EXPECT_EQ(plain->wordAnalysisJSON, std::nullopt);
    // An empty list of alternatives is stored as no value, not as the text of an empty list.
    EXPECT_EQ(plain->alternativesJSON, std::nullopt);
    EXPECT_TRUE(test::spinUntil([&] { return WidgetTimelines::shared().reloadRequestCount() >= reloads + 2; }));

    const auto pushed = documentsOf(library());
    // Only asks for at least one document: two pushes with the same key may end in the same one.
    ASSERT_FALSE(pushed.isEmpty());
    EXPECT_EQ(pushed.first().fields().value("pkey"), CloudValue("en#hello#es#hola"));
    EXPECT_EQ(pushed.first().fields().value("updatedAt").type(), CloudValue::Type::Timestamp);
    EXPECT_EQ(WordCloudSyncStatus::shared().state().kind(), Kind::Synced);
}

// An update compares the new text with the stored one and saves and pushes only if it differs. For
// the alternatives, std::nullopt means leave them alone and an empty list means clear them.
TEST_P(WordControllerTest, DetailsAreAttachedOnlyWhenTheyChangeTheStoredText)
{
    // No word with this key is stored, so the update does nothing and does not report an error
    // either.
    controller.updateWordDetails(translation("never", "nunca"), std::nullopt, QList<MsftAlternative>{});
    EXPECT_TRUE(reporter.reports().isEmpty());

    MsftAlternative alternative;
    alternative.translations.append(MsftAlternativeItem{"hola", "hola", "INTJ", {}});
    controller.saveWord(translation("hello", "hola"), std::nullopt, {alternative}, {});
    ASSERT_TRUE(waitUntilIdle());
    faults.clearCalls();

    WordAnalysis analysis{{}, QStringLiteral("A greeting."), {}};
    controller.updateWordDetails(translation("hello", "hola"), analysis, std::nullopt);
    ASSERT_TRUE(waitUntilIdle());
    // The earlier save left one document with this key, so one push means one write.
    EXPECT_EQ(faults.callCount(Op::SetMerge), 1);
    // The same analysis again saves and pushes nothing.
    controller.updateWordDetails(translation("hello", "hola"), analysis, std::nullopt);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(faults.callCount(Op::SetMerge), 1);
    // An empty list clears the alternatives.
    controller.updateWordDetails(translation("hello", "hola"), std::nullopt, QList<MsftAlternative>{});
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(faults.callCount(Op::SetMerge), 2);
    const std::optional<Word> word = controller.fetchWord(QStringLiteral("pkey"), QStringLiteral("en#hello#es#hola"));
    ASSERT_TRUE(word);
    EXPECT_EQ(word->alternativesJSON, std::nullopt);
    // The last update passed no analysis, so the one stored before must still be there.
    EXPECT_TRUE(word->wordAnalysisJSON);
    EXPECT_FALSE(controller.fetchWord(QStringLiteral("pkey"), QStringLiteral("missing")));
}

TEST_P(WordControllerTest, DeletingRemovesTheWordHereAndItsDocumentsThere)
{
    controller.saveWord(translation("hello", "hola"), std::nullopt, {}, {});
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(documentsOf(library()).size(), 1);
    // The local word is gone when the call returns; the cloud part runs on in the background and
    // has to be waited for.
    WordController::remove(context(), localWords().first());
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(localWords().isEmpty());
    EXPECT_TRUE(documentsOf(library()).isEmpty());

    // Without a pkey the cloud is not touched.
    Word noKey;
    context().insert(noKey);
    ASSERT_FALSE(context().save());
    faults.clearCalls();
    WordController::remove(context(), localWords().first());
    // Checked without waiting, because a word without a key starts no cloud work.
    EXPECT_TRUE(localWords().isEmpty());
    EXPECT_EQ(faults.callCount(Op::Any), 0);
}

} // namespace

namespace {

TEST_P(WordControllerTest, EveryOperationWorksInTheContextItWasMadeWith)
{
    // A second database file with the same entities, apart from the one the shared controller
    // uses. Store, context and controller are declared in this order so that each is destroyed
    // before the one it depends on.
    PersistentStore store(test::TestEnvironment::root() + QStringLiteral("/other.sqlite"), BrindlexModel::entities(),
                          BrindlexModel::migrations());
    ASSERT_FALSE(store.open());
    StoreContext other(store);
    WordController own(other);

    own.saveWord(translation("hello", "hola"), std::nullopt, {}, {});
    own.updateWordDetails(translation("hello", "hola"), WordAnalysis{{}, QStringLiteral("A greeting."), {}},
                          std::nullopt);
    ASSERT_TRUE(waitUntilIdle());
    const std::optional<Word> word = own.fetchWord(QStringLiteral("pkey"), QStringLiteral("en#hello#es#hola"));
    ASSERT_TRUE(word);
    EXPECT_TRUE(word->wordAnalysisJSON);
    // Nothing may have reached the shared store, neither from the save nor from the background
    // work that followed it.
    EXPECT_TRUE(localWords().isEmpty());
    EXPECT_FALSE(controller.fetchWord(QStringLiteral("pkey"), QStringLiteral("en#hello#es#hola")));

    WordController::remove(own.context(), *word);
    EXPECT_FALSE(own.fetchWord(QStringLiteral("pkey"), QStringLiteral("en#hello#es#hola")));
    // The removal has started cloud work; waiting here keeps it from running on into the next
    // case.
    EXPECT_TRUE(waitUntilIdle());
}

TEST_P(WordControllerTest, APullWhoseControllerGoesAwayLeavesNoOperationRunning)
{
    seed(library(), 3);
    // Keeps the pull waiting for the user document while its controller is destroyed.
    faults.delayNext(Op::GetDocument, std::chrono::milliseconds(50));
    auto own = std::make_unique<WordController>(context());
    // Owned by the test and not by the controller, so the task can still be asked about its end
    // after the controller is gone. The name hides the helper pull() in this case.
    QCoro::Task<> pull = own->syncWordsWithCloud();
    ASSERT_EQ(WordCloudSyncStatus::shared().state().kind(), Kind::Syncing);
    own.reset();
    // The task must end by itself even though its controller no longer exists.
    ASSERT_TRUE(test::spinUntil([&] { return pull.isReady(); }));
    EXPECT_EQ(WordCloudSyncStatus::shared().activeOperations(), 0);
    // An interrupted pull ends as a failure with a fixed text, so the status does not stay at
    // syncing and does not claim success.
    EXPECT_EQ(WordCloudSyncStatus::shared().state(),
              WordCloudSyncState::failed(WordCloudSyncOperation::interruptedDescription()));
}

} // namespace

// Runs the cases above once for each backend of this binary, with the backend's name in the test
// name.
INSTANTIATE_TEST_SUITE_P(Backends, WordControllerTest, ::testing::ValuesIn(test::cloudBackendsOfThisBinary()),
                         test::cloudBackendName);
