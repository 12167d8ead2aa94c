/*
 * Checks the store that counts how often each language is used, with one record per language code
 * and a list of the most used ones. One test follows the shared store and its change signal, while
 * the others that need a store open their own on a file path. Two of them close it by leaving a
 * block, so that the file can be reopened or edited in between. The expected weights count from an
 * empty store.
 */
#include "Quillbox/store/RecentLanguageStore.h"

#include "Quillbox/store/CoreDataController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <limits>

using namespace quillbox;

namespace {

// Sorts the parts, so a comparison does not depend on the order in which the store lists its
// records: en used twice and de once give "de=1 en=2".
QString weights(const QList<Mac_RecentLanguage> &languages)
{
    QStringList parts;
    for (const Mac_RecentLanguage &language : languages)
        parts << language.code + QLatin1Char('=') + QString::number(language.weight);
    parts.sort();
    return parts.join(QLatin1Char(' '));
}

TEST(MacRecentLanguage, ANewRecordHasWeightZeroAndFreshDates)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // Both records get the same name and code, so only what is generated for each record can tell
    // them apart.
    const Mac_RecentLanguage first(QStringLiteral("English"), QStringLiteral("en"));
    const Mac_RecentLanguage second(QStringLiteral("English"), QStringLiteral("en"));
    EXPECT_EQ(first.weight, 0);
    EXPECT_EQ(first.name, QStringLiteral("English"));
    EXPECT_EQ(first.code, QStringLiteral("en"));
    EXPECT_GE(first.createdAt, before);
    EXPECT_GE(first.updatedAt, before);
    EXPECT_FALSE(first.id.isNull());
    EXPECT_FALSE(first == second) << "equal only as the same record";
    EXPECT_TRUE(first == first);
}

TEST(RecentLanguageStore, CountsUsesPerLanguageAndListsTheMostUsed)
{
    RecentLanguageStore &store = RecentLanguageStore::shared();
    int changes = 0;
    // Ends the connection when the test is over. The shared store lives longer, and the lambda
    // refers to a local variable.
    const QObject counting;
    QObject::connect(&store, &RecentLanguageStore::changed, &counting, [&] { ++changes; });

    store.recordUse(QStringLiteral("English"), QStringLiteral("en"));
    store.recordUse(QStringLiteral("German"), QStringLiteral("de"));
    EXPECT_EQ(weights(store.all()), QStringLiteral("de=1 en=1"));

    store.recordUse(QStringLiteral("English (renamed)"), QStringLiteral("en"));
    store.recordUse(QStringLiteral("French"), QStringLiteral("fr"));
    EXPECT_EQ(weights(store.all()), QStringLiteral("de=1 en=2 fr=1")) << "one record per code";
    // One signal for each recordUse(), whether the code was new (en, de, fr) or known (en again).
    EXPECT_EQ(changes, 4);

    const QList<Mac_RecentLanguage> top = store.mostUsed();
    ASSERT_FALSE(top.isEmpty());
    EXPECT_EQ(top.first().code, QStringLiteral("en"));
    EXPECT_EQ(top.first().name, QStringLiteral("English")) << "the name is never refreshed";

    for (const char *code : {"es", "it", "pt"})
        store.recordUse(QString::fromLatin1(code), QString::fromLatin1(code));
    EXPECT_EQ(store.all().size(), 6);
    // Six languages are recorded by now, and the list is cut to the size of the dropdown.
    EXPECT_EQ(store.mostUsed().size(), RecentLanguageStore::dropdownCount);
}

TEST(RecentLanguageStore, LivesApartFromTheLocalStoreAndSurvivesReopening)
{
    const QString path = RecentLanguageStore::defaultPath();
    {
        RecentLanguageStore store(path);
        store.recordUse(QStringLiteral("English"), QStringLiteral("en"));
    }
    EXPECT_NE(path, CoreDataController::persistentContainer().path());
    // The wipe falls between closing and reopening, so a language file that belonged to the wiped
    // data would read as empty below.
    CoreDataController::wipeUserScopedData();
    RecentLanguageStore reopened(path);
    EXPECT_EQ(weights(reopened.all()), QStringLiteral("en=1"));
}

TEST(RecentLanguageStore, AWeightStopsAtTheLargest32BitValue)
{
    const QString path = RecentLanguageStore::defaultPath();
    {
        RecentLanguageStore store(path);
        store.recordUse(QStringLiteral("English"), QStringLiteral("en"));
    }
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        database.setDatabaseName(path);
        ASSERT_TRUE(database.open());
        QSqlQuery query(database);
        // Written by SQL, as counting this far would take two billion calls. The value is one
        // below the qint32 maximum: the next use reaches 2147483647, and the one after it must
        // leave the weight there instead of overflowing.
        ASSERT_TRUE(query.exec(QStringLiteral("UPDATE Mac_RecentLanguage SET weight = 2147483646")));
    }
    // Qt requires that no query or database object still uses a connection when it is removed; the
    // block above has destroyed both.
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    RecentLanguageStore store(path);
    store.recordUse(QStringLiteral("English"), QStringLiteral("en"));
    store.recordUse(QStringLiteral("English"), QStringLiteral("en"));
    ASSERT_EQ(store.all().size(), 1);
    EXPECT_EQ(store.all().first().weight, std::numeric_limits<qint32>::max());
}

TEST(RecentLanguageStore, AnUnusableFileReadsAsEmpty)
{
    const QString path = RecentLanguageStore::defaultPath() + QStringLiteral(".broken");
    // No store has been opened in this test, so the folder may not exist yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An SQLite database begins with a fixed header, which these bytes lack.
    file.write(QByteArray(4096, 'x'));
    file.close();
    RecentLanguageStore store(path);
    // Recording a use must neither crash nor replace the file's content with a new record.
    store.recordUse(QStringLiteral("English"), QStringLiteral("en"));
    EXPECT_TRUE(store.all().isEmpty());
    EXPECT_TRUE(store.mostUsed().isEmpty());
}

} // namespace
