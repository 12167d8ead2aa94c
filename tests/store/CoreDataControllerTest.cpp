/*
 * Checks where the shared store is placed, when opening it must stop the program, how a file of
 * the first schema is brought up to date, what the wipe of user data removes and how a failed
 * fetch is reported. The tests work with real SQLite files under the data home taken from the
 * environment. persistentContainer() opens the store on first use and then keeps returning it, so
 * a test that plants files at its path must call forgetTheStore() first.
 */
#include "Quillbox/store/CoreDataController.h"

#include "Quillbox/platform/persistence/FileManager.h"
#include "Quillbox/platform/persistence/PersistentStore.h"
#include "Quillbox/platform/persistence/StoreContext.h"
#include "Quillbox/platform/widgets/WidgetTimelines.h"
#include "Quillbox/store/RecentLanguage.h"
#include "Quillbox/store/RecentLanguageStore.h"
#include "Quillbox/store/RecentWord.h"
#include "Quillbox/store/TranslationActivity.h"
#include "Quillbox/store/Word.h"
#include "Quillbox/store/WordController.h"
#include "Quillbox/store/WordImage.h"

#include "support/RecordingErrorReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

using namespace quillbox;

namespace {

// The groups are tried in this order; the second is used when the first has no container or its
// folder cannot be made.
const QString firstGroup = QStringLiteral("K7P42QZR8N.group.com.halvorenco.Brindlex");
const QString secondGroup = QStringLiteral("group.com.halvorenco.Brindlex");

QString dataHome()
{
    // Has to name a scratch directory, because forgetTheStore() deletes the quillbox folder below
    // it with everything inside.
    return qEnvironmentVariable("XDG_DATA_HOME");
}

// Spells out the expected layout independently of the controller. Tests use it to check the chosen
// path and also to plant files there before the store opens.
QString storePath(const QString &home, const QString &group)
{
    return home + QStringLiteral("/quillbox/") + group + QStringLiteral("/Brindlex/Brindlex.sqlite");
}

void writeFile(const QString &path, const QByteArray &contents)
{
    // QFile does not create missing folders, so the parents are made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// As before the first use: no store open and no container made. The test environment opens the store
// of an earlier case again when the next begins.
void forgetTheStore()
{
    // The store has to be let go before its folder is deleted, or the files would vanish under an
    // open database. Removing a folder that does not exist counts as success.
    CoreDataController::resetForTesting();
    ASSERT_TRUE(QDir(dataHome() + QStringLiteral("/quillbox")).removeRecursively());
}

template<typename T>
qsizetype rowCount(StoreContext &context)
{
    const FetchResult<T> result = context.fetch<T>();
    // Without this check a failed fetch with an empty list would pass for an empty table.
    EXPECT_TRUE(result.ok());
    return result.objects.size();
}

bool reportsContain(const test::RecordingErrorReporter &reporter, const QString &text)
{
    for (const auto &report : reporter.reports()) {
        if (report.message.contains(text))
            return true;
    }
    return false;
}

class FileManagerWithoutFirstGroup : public FileManager
{
public:
    // Answers nullopt for the first group and leaves other groups to the real lookup, so the
    // search goes on to the second.
    std::optional<QString> containerDirectory(const QString &group) const override
    {
        if (group == firstGroup)
            return std::nullopt;
        return FileManager::containerDirectory(group);
    }
};

class FileManagerThatCannotCreate : public FileManager
{
public:
    // The returned text is the error and nullopt would mean success, so creating a folder fails
    // for any path while the container lookup still works as usual.
    std::optional<QString> createDirectory(const QString &) const override
    {
        return QStringLiteral("Operation not permitted");
    }
};

TEST(CoreDataControllerPlacement, TheStoreLivesInTheFirstGroupWhenItIsUsable)
{
    test::RecordingErrorReporter reporter;
    PersistentStore &store = CoreDataController::persistentContainer();
    EXPECT_EQ(store.path(), storePath(dataHome(), firstGroup));
    EXPECT_TRUE(QFile::exists(store.path()));
    // Looks at the folder that holds the file. Qt reports the owner's rights a second time as user
    // rights when the current user is the owner, so both sets are listed. The result stands for
    // mode 0700, and one extra bit for group or others would fail the comparison.
    EXPECT_EQ(QFileInfo(QFileInfo(store.path()).absolutePath()).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                  | QFile::ExeUser)
        << "the library's folder is its user's only";
    EXPECT_EQ(&store, &CoreDataController::persistentContainer()) << "made once";
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST(CoreDataControllerPlacement, AGroupWithoutContainerIsPassedOverSilently)
{
    test::RecordingErrorReporter reporter;
    // Asks for the directory directly with the replaced file manager. No store is opened, and the
    // result ends at the folder without a file name.
    EXPECT_EQ(CoreDataController::sharedStoreDirectory(FileManagerWithoutFirstGroup()),
              dataHome() + QStringLiteral("/quillbox/") + secondGroup + QStringLiteral("/Brindlex"));
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST(CoreDataControllerPlacement, AContainerThatCannotBeMadeIsReportedAndTheNextGroupUsed)
{
    test::RecordingErrorReporter reporter;
    // The test environment may already have opened a store at the very path where the plain file
    // has to go.
    forgetTheStore();
    // A plain file where the first group's container should be.
    writeFile(dataHome() + QStringLiteral("/quillbox/") + firstGroup, "not a directory");
    EXPECT_EQ(CoreDataController::persistentContainer().path(), storePath(dataHome(), secondGroup));
    ASSERT_EQ(reporter.reports().size(), 1);
    // The reason after the colon comes from the failing call, so the comparison stops before it.
    EXPECT_TRUE(reporter.reports().first().message.startsWith(QStringLiteral("[\"Unable to use app group ") + firstGroup
                                                              + QStringLiteral(": ")))
        << reporter.reports().first().message.toStdString();
}

TEST(CoreDataControllerPlacement, NoUsableGroupGivesNothingAfterOneReportPerGroup)
{
    test::RecordingErrorReporter reporter;
    EXPECT_EQ(CoreDataController::sharedStoreDirectory(FileManagerThatCannotCreate()), std::nullopt);
    ASSERT_EQ(reporter.reports().size(), 2);
    // The second group's name is also the tail of the first one's. The words in front of it make
    // sure that this report is about the second group.
    EXPECT_TRUE(reporter.reports()[1].message.contains(QStringLiteral("Unable to use app group ") + secondGroup
                                                       + QStringLiteral(": Operation not permitted")));
}

// Run by the test below in a child process; it opens the store under the data home it is given.
TEST(CoreDataControllerStop, ChildOpensTheStore)
{
    const QByteArray home = qgetenv("QUILLBOX_STOP_TEST_DATA_HOME");
    if (home.isEmpty())
        GTEST_SKIP() << "only runs as the child of StopsWithTheReasonOnStandardError";
    // Set before the store opens, because this variable decides which directory it is looked for
    // in.
    qputenv("XDG_DATA_HOME", home);
    // Expected to end the process. If it returned, this test would pass and the child would exit
    // with 0, which the parent counts as a failure.
    CoreDataController::persistentContainer();
}

TEST(CoreDataControllerStop, StopsWithTheReasonOnStandardError)
{
    struct Case {
        const char *name;
        std::function<void(const QString &home)> prepare;
        QString message;
    };
    // In the first row the data home itself is a plain file, so neither group can get a folder. In
    // the second the folder is fine, but 4096 bytes without a SQLite header lie where the store
    // belongs.
    const Case cases[] = {
        {"no usable container", [](const QString &home) { writeFile(home, "a file, not a folder"); },
         QStringLiteral("Shared file container could not be created.")},
        {"a file that is not a store",
         [](const QString &home) { writeFile(storePath(home, firstGroup), QByteArray(4096, '\x7f')); },
         QStringLiteral("Unable to load persistent stores: file is not a database")},
    };
    int index = 0;
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        // A home of its own for each row, child-0 and child-1, keeps the files of one from
        // affecting the other.
        const QString home = dataHome() + QStringLiteral("/child-%1").arg(index++);
        entry.prepare(home);
        QProcess child;
        // Starts from the full environment and adds one variable, so the child keeps the settings
        // this program itself needs to run.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUILLBOX_STOP_TEST_DATA_HOME"), home);
        child.setProcessEnvironment(environment);
        // Runs this same test program again, limited to the one test that opens the store.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=CoreDataControllerStop.ChildOpensTheStore")});
        // A child that hangs makes the test fail after 60 seconds instead of blocking the run.
        ASSERT_TRUE(child.waitForFinished(60'000));
        const QString standardError = QString::fromLocal8Bit(child.readAllStandardError());
        // The program has to leave through an orderly exit with a non-zero code; ending by a
        // signal, as after abort(), would show as a crash exit.
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(child.exitCode(), 0);
        EXPECT_TRUE(standardError.contains(entry.message)) << standardError.toStdString();
        // A damaged file in the first group must not make the controller move on and start an
        // empty store in the second.
        EXPECT_FALSE(QFile::exists(storePath(home, secondGroup))) << "nothing written elsewhere";
    }
}

TEST(CoreDataControllerSchema, AStoreOfTheFirstSchemaOpensAndKeepsItsRows)
{
    // The file is written before the store opens, as by an earlier version of the program.
    forgetTheStore();
    const QString path = storePath(dataHome(), firstGroup);
    // SQLite creates the file but not the folders above it.
    QDir().mkpath(QFileInfo(path).path());
    {
        // The enclosing block destroys the database and query objects before removeDatabase() is
        // called; Qt requires that no object still uses the connection by then.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("first"));
        database.setDatabaseName(path);
        ASSERT_TRUE(database.open());
        QSqlQuery query(database);
        // The tables come without the indexes looked for at the end, so those have to be added on
        // opening. The last statement marks the file as schema version 1.
        const char *statements[] = {
            "CREATE TABLE Word (pk INTEGER PRIMARY KEY, checkedTimes INTEGER, createdAt INTEGER, id TEXT, "
            "lastCheckedAt INTEGER, alternativesJSON TEXT, pkey TEXT, sourceCode TEXT, sourceWord TEXT, "
            "targetCode TEXT, targetWord TEXT, updatedAt INTEGER, userTagsJSON TEXT, wordAnalysisJSON TEXT, "
            "image INTEGER)",
            "CREATE TABLE RecentWord (pk INTEGER PRIMARY KEY, createdAt INTEGER, id TEXT, sourceCode TEXT, "
            "sourceWord TEXT, targetCode TEXT, targetWord TEXT, userTagsJSON TEXT)",
            "CREATE TABLE TranslationActivity (pk INTEGER PRIMARY KEY, count INTEGER NOT NULL DEFAULT 0, "
            "createdAt INTEGER, dayKey TEXT, hour INTEGER NOT NULL DEFAULT 0, id TEXT, updatedAt INTEGER)",
            "CREATE TABLE WordImage (pk INTEGER PRIMARY KEY, authorName TEXT, authorUrl TEXT, createdAt INTEGER, "
            "id TEXT, source TEXT, thumbUrl TEXT)",
            "CREATE TABLE RecentLanguage (pk INTEGER PRIMARY KEY, code TEXT, createdAt INTEGER, id TEXT, name TEXT, "
            "updatedAt INTEGER, weight INTEGER NOT NULL DEFAULT 0)",
            "INSERT INTO Word (pk, checkedTimes, createdAt, id, pkey, sourceCode, sourceWord, targetCode, targetWord) "
            "VALUES (3, 2, 1700000000000, '6F9619FF-8B86-D011-B42D-00C04FC964FF', 'en#hello#es#hola', 'en', 'hello', "
            "'es', 'hola')",
            "INSERT INTO TranslationActivity (pk, count, dayKey, hour) VALUES (1, 5, '2025-03-07', 9)",
            "PRAGMA user_version = 1",
        };
        for (const char *statement : statements)
            ASSERT_TRUE(query.exec(QString::fromLatin1(statement))) << statement;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("first"));

    PersistentStore &store = CoreDataController::persistentContainer();
    // Opening must lift the file from version 1 to the current one, so this number has to follow
    // when the schema version is raised.
    EXPECT_EQ(store.schemaVersion(), 4);
    const QList<Word> words = CoreDataController::viewContext().fetch<Word>().objects;
    ASSERT_EQ(words.size(), 1);
    // The row was inserted with key 3 into an otherwise empty table. A migration that copied rows
    // under new keys would give 1 here.
    EXPECT_EQ(words.first().objectId, 3);
    EXPECT_EQ(words.first().id, QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF")));
    EXPECT_EQ(words.first().checkedTimes, 2);
    // The column holds milliseconds since the epoch. QDateTime compares moments in time, so the
    // time zone of either side does not matter.
    EXPECT_EQ(words.first().createdAt, QDateTime::fromMSecsSinceEpoch(1700000000000));
    EXPECT_EQ(words.first().pkey, QStringLiteral("en#hello#es#hola"));
    const QList<TranslationActivity> counters = CoreDataController::viewContext().fetch<TranslationActivity>().objects;
    ASSERT_EQ(counters.size(), 1);
    EXPECT_EQ(counters.first().count, 5);
    EXPECT_EQ(counters.first().hour, 9);

    // Uses the store's own connection to ask SQLite's schema table, which lists an index by name
    // whether or not a query has used it.
    QSqlQuery indexes(QSqlDatabase::database(store.connectionName()));
    for (const char *index : {"Word_pkey", "Word_id", "Word_createdAt"}) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(indexes.exec(
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = '%1'").arg(index)));
        ASSERT_TRUE(indexes.next());
        EXPECT_EQ(indexes.value(0).toInt(), 1);
    }
}

class CoreDataControllerWipe : public testing::Test
{
protected:
    void fill()
    {
        StoreContext &context = CoreDataController::viewContext();
        // Three rows in each table that the wipe empties and one in each that it must spare, so
        // the counts expected later cannot be mistaken for one another.
        for (int i = 0; i < 3; ++i) {
            Word word;
            word.sourceWord = QStringLiteral("hello %1").arg(i);
            word.targetWord = QStringLiteral("hola");
            context.insert(word);
            RecentWord recent;
            context.insert(recent);
            TranslationActivity activity;
            activity.hour = qint16(i);
            context.insert(activity);
        }
        WordImage image;
        image.thumbUrl = QUrl(QStringLiteral("https://example.org/thumb.png"));
        context.insert(image);
        RecentLanguage language;
        language.code = QStringLiteral("en");
        language.weight = 3;
        context.insert(language);
        ASSERT_EQ(context.save(), std::nullopt);
        // The recorded use must survive the wipe just like the saved language row; the test checks
        // the two separately.
        RecentLanguageStore::shared().recordUse(QStringLiteral("English"), QStringLiteral("en"));
    }

    // Entity names of every change signal from now on, while the fixture lives.
    QStringList &watchChanges()
    {
        // With m_watcher as context object, the connection ends when the fixture is destroyed,
        // even if the store lives on.
        QObject::connect(&CoreDataController::persistentContainer(), &PersistentStore::changed, &m_watcher,
                         [this](const QString &entity) { m_changes << entity; });
        return m_changes;
    }

    test::RecordingErrorReporter m_reporter;
    QStringList m_changes;
    // Declared after m_changes and therefore destroyed before it, so the handler can never write
    // to a list that is already gone.
    QObject m_watcher;
};

TEST_F(CoreDataControllerWipe, RemovesTheUserDataAndNothingElse)
{
    fill();
    // Started after fill(), so the signals of its save are not recorded. The reference shows
    // entries added later, where a copy would stay empty.
    const QStringList &changes = watchChanges();
    const int reloads = WidgetTimelines::shared().reloadRequestCount();
    CoreDataController::wipeUserScopedData();

    StoreContext &context = CoreDataController::viewContext();
    EXPECT_EQ(rowCount<Word>(context), 0);
    EXPECT_EQ(rowCount<RecentWord>(context), 0);
    EXPECT_EQ(rowCount<TranslationActivity>(context), 0);
    EXPECT_EQ(rowCount<WordImage>(context), 1);
    EXPECT_EQ(rowCount<RecentLanguage>(context), 1);
    EXPECT_EQ(RecentLanguageStore::shared().all().size(), 1);
    EXPECT_EQ(WidgetTimelines::shared().reloadRequestCount(), reloads + 1);
    // One signal per emptied entity, in this order, although each table lost three rows. The
    // spared tables must send none.
    EXPECT_EQ(
        changes,
        (QStringList{QStringLiteral("Word"), QStringLiteral("RecentWord"), QStringLiteral("TranslationActivity")}));
    EXPECT_TRUE(m_reporter.reports().isEmpty());
}

TEST_F(CoreDataControllerWipe, OfAnEmptyStoreSavesNothingAndStillReloads)
{
    const QStringList &changes = watchChanges();
    const int reloads = WidgetTimelines::shared().reloadRequestCount();
    CoreDataController::wipeUserScopedData();
    // No change signal means that no save took place; the reload below must not depend on one.
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(WidgetTimelines::shared().reloadRequestCount(), reloads + 1);
}

TEST_F(CoreDataControllerWipe, AFailedSaveIsReportedUndoneAndStillReloads)
{
    fill();
    QSqlQuery trigger(QSqlDatabase::database(CoreDataController::persistentContainer().connectionName()));
    // A temporary trigger exists for a single connection, so it is made on the store's own. It
    // fires when a RecentWord row is deleted and leaves Word alone, so the save fails with part of
    // its work possibly done. That is why fill() has to come first: without rows the trigger would
    // not fire.
    ASSERT_TRUE(trigger.exec(QStringLiteral(
        "CREATE TEMP TRIGGER refuse BEFORE DELETE ON RecentWord BEGIN SELECT RAISE(ABORT, 'wipe refused'); END")));
    const int reloads = WidgetTimelines::shared().reloadRequestCount();
    CoreDataController::wipeUserScopedData();

    EXPECT_TRUE(reportsContain(m_reporter, QStringLiteral("wipeUserScopedData save failed: wipe refused")));
    StoreContext &context = CoreDataController::viewContext();
    // The pending deletions must be dropped as well, or the next save of this context would try
    // them again.
    EXPECT_FALSE(context.hasChanges());
    EXPECT_EQ(rowCount<Word>(context), 3) << "the deletions went back together";
    EXPECT_EQ(rowCount<RecentWord>(context), 3);
    EXPECT_EQ(WidgetTimelines::shared().reloadRequestCount(), reloads + 1);
}

TEST_F(CoreDataControllerWipe, RunsOnTheStoreThreadWhenCalledFromAnother)
{
    fill();
    std::unique_ptr<QThread> worker(QThread::create([] { CoreDataController::wipeUserScopedData(); }));
    worker->start();
    // The wipe has to run on the store's thread, which is the one waiting here. A plain wait()
    // would block that thread and neither side could finish, so it waits 10 ms at a time and
    // handles events in between.
    while (!worker->wait(10))
        QCoreApplication::processEvents();
    EXPECT_EQ(rowCount<Word>(CoreDataController::viewContext()), 0);
}

TEST(WordControllerFetchObjects, GivesTheStoreOrderOrLogsAFailedFetch)
{
    test::RecordingErrorReporter reporter;
    StoreContext &context = CoreDataController::shared().cacheContext();
    // The order is chosen so that the check tells the cases apart: insertion order would put b
    // first and ascending order a, so c in front proves the descending sort asked for with false.
    for (const char *text : {"b", "a", "c"}) {
        Word word;
        word.sourceWord = QString::fromLatin1(text);
        context.insert(word);
    }
    ASSERT_EQ(context.save(), std::nullopt);
    const Logger logger(QStringLiteral("WordController"));

    const QList<Word> sorted = WordController::fetchObjects<Word>(
        context, FetchRequest().sortedBy(QStringLiteral("sourceWord"), false), logger);
    ASSERT_EQ(sorted.size(), 3);
    EXPECT_EQ(sorted.first().sourceWord, QStringLiteral("c"));
    EXPECT_TRUE(reporter.reports().isEmpty());

    // No such attribute exists, so the fetch itself fails. The caller gets an empty list, just as
    // when nothing matches, and the report is what tells the two apart.
    const QList<Word> failed
        = WordController::fetchObjects<Word>(context, FetchRequest().where(QStringLiteral("nope"), 1), logger);
    EXPECT_TRUE(failed.isEmpty());
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports().first().message,
              QStringLiteral("[\"Fetch failed: The entity Word has no attribute named nope\"]"));
}

} // namespace
