/*
 * Exercises a store on a real SQLite file, from the typed struct down to the stored rows. A Note
 * is turned into a Record by its table, waits in a StoreContext until save() writes the waiting
 * changes together, and comes back through a fetch. The fixture opens the store at one fixed path,
 * so a test can prepare that file with plain SQL first and then let openStore() migrate it. The
 * store has to outlive the context built on it, which sets the order in which both are replaced
 * and destroyed.
 */
#include "Quillbox/platform/persistence/PersistentStore.h"
#include "Quillbox/platform/persistence/StoreContext.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quillbox;

namespace {

// A small entity of every column type, with hooks that leave a visible trace.
struct Note {
    // Zero until insert() gives the note its id, which happens before the save.
    ObjectId objectId = 0;
    std::optional<QString> title;
    // Not optional, to match the NOT NULL column; the optional fields may be stored as NULL.
    qint64 count = 0;
    std::optional<QDateTime> at;
    std::optional<QUuid> ident;
    std::optional<QUrl> link;
    std::optional<qint64> savedTimes;

    static constexpr auto entityName = "Note";

    static const EntityTable<Note> &table()
    {
        // The order of the columns is a contract with the two hooks below, which address them by
        // position: 2 is "at" and 5 is "savedTimes". The first hook runs on insert, the second
        // when a save writes the record.
        static const EntityTable<Note> table(
            {{"title", ColumnType::Text, &Note::title},
             {"count", ColumnType::Scalar, &Note::count},
             {"at", ColumnType::Date, &Note::at},
             {"ident", ColumnType::Uuid, &Note::ident},
             {"link", ColumnType::Url, &Note::link},
             {"savedTimes", ColumnType::Integer, &Note::savedTimes}},
            [](Record &record, const QDateTime &now) {
                // Fills the date only where none is set, so a date given by the caller survives
                // the insert.
                if (record.stored(2).isNull())
                    record.setDate(2, now);
            },
            [](Record &record, const QDateTime &) { record.setInteger(5, record.integer(5).value_or(0) + 1); });
        return table;
    }
    // Hands out the same object on each call. That identity matters, because the store refuses a
    // description it was not opened with, even one of the same entity name.
    static const EntityDescription &entity() { return table().description(); }
    bool operator==(const Note &) const = default;
};

// The UNIQUE title is what lets tests provoke a failing save. SQLite does not count NULLs as
// equal, so several notes without a title can still be stored together.
const QStringList firstSchema = {
    QStringLiteral("CREATE TABLE \"Note\" (pk INTEGER PRIMARY KEY, \"title\" TEXT UNIQUE, "
                   "\"count\" INTEGER NOT NULL DEFAULT 0, \"at\" INTEGER, \"ident\" TEXT, \"link\" TEXT)"),
};
// The added column has no default and allows NULL, so rows from the first schema read as having no
// savedTimes.
const QStringList secondSchema = {
    QStringLiteral("ALTER TABLE \"Note\" ADD COLUMN \"savedTimes\" INTEGER"),
};

QList<PersistentStore::Migration> migrations()
{
    // The number is the schema version a step leads to. A file at version 1 gets the second step
    // alone.
    return {{1, firstSchema}, {2, secondSchema}};
}

class PersistentStoreTest : public testing::Test
{
public:
    QString path() const { return test::TestEnvironment::root() + QStringLiteral("/notes.sqlite"); }

    void openStore()
    {
        // The context refers to the store, so it has to go before the store is replaced.
        m_context.reset();
        m_store = std::make_unique<PersistentStore>(path(), QList<const EntityDescription *>{&Note::entity()},
                                                    migrations());
        ASSERT_EQ(m_store->open(), std::nullopt);
        m_context = std::make_unique<StoreContext>(*m_store);
    }

    // Sorted by count unless told otherwise, so tests that number their notes by count can rely on
    // the order of the result.
    QList<Note> notes(const FetchRequest &request = FetchRequest().sortedBy(QStringLiteral("count")))
    {
        FetchResult<Note> result = m_context->fetch<Note>(request);
        EXPECT_TRUE(result.ok()) << result.error->localizedDescription().toStdString();
        return result.objects;
    }

    // Plain SQL beside the store's own connection, as an older program or a fault would write.
    void execRaw(const QStringList &statements)
    {
        const QString name = QStringLiteral("raw");
        {
            // The inner block ends the query and the database handle before removeDatabase(),
            // which must not be called while the connection is still in use.
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            database.setDatabaseName(path());
            ASSERT_TRUE(database.open());
            QSqlQuery query(database);
            // Run one by one, since Qt's SQLite driver takes a single statement per call.
            for (const QString &statement : statements)
                ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // The entity names of every change signal.
    QStringList recordChanges()
    {
        m_changes.clear();
        // The names collect in m_changes, where tests look after a save. The store is also the
        // receiver, so the connection ends with it.
        QObject::connect(m_store.get(), &PersistentStore::changed, m_store.get(),
                         [this](const QString &entity) { m_changes << entity; });
        return m_changes;
    }

    QStringList m_changes;
    // Declared before the context, so that it is destroyed after it.
    std::unique_ptr<PersistentStore> m_store;
    std::unique_ptr<StoreContext> m_context;
};

TEST_F(PersistentStoreTest, SavesEveryTypeAndReadsItBack)
{
    openStore();
    Note note;
    note.title = QStringLiteral("first");
    note.count = 7;
    note.ident = QUuid::createUuid();
    // The space and the query show that a URL survives its way through a text column.
    note.link = QUrl(QStringLiteral("https://example.org/a b?q=1"));
    m_context->insert(note);
    EXPECT_NE(note.objectId, 0);
    ASSERT_TRUE(note.at) << "the insert hook ran";
    EXPECT_TRUE(m_context->hasChanges());
    ASSERT_EQ(m_context->save(), std::nullopt);
    EXPECT_FALSE(m_context->hasChanges());

    const QList<Note> stored = notes();
    ASSERT_EQ(stored.size(), 1);
    // The insert hook's date already reached note, but the save hook changed only the stored
    // record. The expected copy therefore gets the count of one save by hand, and the comparison
    // then covers each field.
    Note expected = note;
    expected.savedTimes = 1;
    EXPECT_EQ(stored.first(), expected);

    // Borrows the store's own open connection to see the column as stored: the UUID is upper-case
    // text without braces.
    QSqlQuery raw(QSqlDatabase::database(m_store->connectionName()));
    ASSERT_TRUE(raw.exec(QStringLiteral("SELECT ident FROM Note")) && raw.next());
    EXPECT_EQ(raw.value(0).toString(), note.ident->toString(QUuid::WithoutBraces).toUpper());
}

TEST_F(PersistentStoreTest, TextRoundTripsUnchanged)
{
    openStore();
    // The code units 1 to 255, control characters included; zero is left out.
    QString binaryLooking;
    for (char16_t unit = 1; unit < 0x100; ++unit)
        binaryLooking.append(QChar(unit));
    // Quotes, statement ends and placeholder signs would change the SQL if a text were pasted into
    // it instead of bound as a value.
    const QString texts[] = {
        QStringLiteral(""),
        QStringLiteral("it's \"quoted\" `twice` and \\escaped\\"),
        QStringLiteral("'); DROP TABLE \"Note\"; --"),
        QStringLiteral("%s %d ? :name @p $1"),
        binaryLooking,
        QStringLiteral("\U0001F600 ü \u200B \uFFFD"),
    };
    for (int i = 0; i < int(std::size(texts)); ++i) {
        Note note;
        note.title = texts[i];
        // The position doubles as the sort key, so stored[i] belongs to texts[i].
        note.count = i;
        m_context->insert(note);
    }
    ASSERT_EQ(m_context->save(), std::nullopt);
    const QList<Note> stored = notes();
    ASSERT_EQ(stored.size(), qsizetype(std::size(texts)));
    for (int i = 0; i < int(std::size(texts)); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(stored[i].title);
        EXPECT_EQ(*stored[i].title, texts[i]);
        // The same text must also work as a condition, and match its own row alone.
        EXPECT_EQ(notes(FetchRequest().where(QStringLiteral("title"), texts[i])).size(), 1);
    }
}

TEST_F(PersistentStoreTest, AbsentAndEmptyTextStayApart)
{
    openStore();
    Note absent;
    absent.count = 1;
    Note empty;
    empty.count = 2;
    // A null QString inside a present optional is still a text, so it has to be stored as an empty
    // string and not as NULL.
    empty.title = QString();
    m_context->insert(absent);
    m_context->insert(empty);
    ASSERT_EQ(m_context->save(), std::nullopt);
    const QList<Note> stored = notes();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].title, std::nullopt);
    EXPECT_EQ(stored[1].title, QString(QStringLiteral("")));
    // An empty QVariant asks for rows where the title is NULL: one row matches, and the empty
    // title is not among them.
    EXPECT_EQ(notes(FetchRequest().where(QStringLiteral("title"), QVariant())).size(), 1);
}

TEST_F(PersistentStoreTest, FailedSaveWritesNothingAndLeavesTheContextClean)
{
    openStore();
    Note taken;
    taken.title = QStringLiteral("taken");
    m_context->insert(taken);
    ASSERT_EQ(m_context->save(), std::nullopt);

    // Connected after the first save, so that save's signal is not in the list.
    recordChanges();
    Note fresh;
    fresh.title = QStringLiteral("fresh");
    fresh.count = 1;
    Note clash;
    // The clash is with another insert of the same save. One of the two rows is already written
    // when the second breaks the UNIQUE rule, so the save has to undo its own work.
    clash.title = QStringLiteral("fresh");
    clash.count = 2;
    m_context->insert(fresh);
    m_context->remove(taken);
    m_context->insert(clash);
    const std::optional<StoreError> error = m_context->save();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->localizedDescription().contains(QStringLiteral("UNIQUE")))
        << error->localizedDescription().toStdString();
    // The changes of a failed save are dropped, not kept for another try.
    EXPECT_FALSE(m_context->hasChanges());
    EXPECT_TRUE(m_changes.isEmpty());

    const QList<Note> stored = notes();
    ASSERT_EQ(stored.size(), 1);
    // The removal of this note was part of the failed save, so it was undone as well.
    EXPECT_EQ(stored.first().title, QStringLiteral("taken"));
}

TEST_F(PersistentStoreTest, WaitingChangesFoldTogether)
{
    openStore();
    Note kept;
    kept.title = QStringLiteral("draft");
    m_context->insert(kept);
    kept.title = QStringLiteral("final");
    // The note is still waiting to be inserted, so the update replaces the waiting values and one
    // insert with "final" is written.
    m_context->update(kept);
    Note dropped;
    dropped.title = QStringLiteral("dropped");
    m_context->insert(dropped);
    // Insert and removal cancel out: the row never reaches the file.
    m_context->remove(dropped);
    ASSERT_EQ(m_context->save(), std::nullopt);

    QList<Note> stored = notes();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().title, QStringLiteral("final"));
    EXPECT_EQ(stored.first().savedTimes, 1) << "the save hook ran once for the folded insert";

    // A row deleted by another context cannot be updated: the save fails instead of losing the change silently.
    StoreContext other(*m_store);
    // A second context on the same store deletes the row while m_context's caller still holds a
    // copy of it.
    other.remove(stored.first());
    ASSERT_EQ(other.save(), std::nullopt);
    stored.first().count = 5;
    m_context->update(stored.first());
    EXPECT_TRUE(m_context->save());
    // The failed update must not bring the deleted row back.
    EXPECT_TRUE(notes().isEmpty());
}

TEST_F(PersistentStoreTest, ChangedIsEmittedOncePerCommittedWrite)
{
    openStore();
    recordChanges();
    ASSERT_EQ(m_context->save(), std::nullopt);
    EXPECT_TRUE(m_changes.isEmpty()) << "nothing to write";

    Note a;
    Note b;
    b.count = 1;
    m_context->insert(a);
    m_context->insert(b);
    ASSERT_EQ(m_context->save(), std::nullopt);
    // Two rows of one entity in one save give its name once, not once per row.
    EXPECT_EQ(m_changes, QStringList{QStringLiteral("Note")});
}

TEST_F(PersistentStoreTest, CommittedCarriesEveryChangeAsItWasWritten)
{
    openStore();
    // One inner list per committed save, in the order of the saves.
    std::vector<std::vector<PersistentStore::Change>> commits;
    QObject::connect(m_store.get(), &PersistentStore::committed, m_store.get(),
                     [&](const std::vector<PersistentStore::Change> &changes) { commits.push_back(changes); });
    Note kept;
    kept.title = QStringLiteral("kept");
    Note gone;
    gone.title = QStringLiteral("gone");
    m_context->insert(kept);
    m_context->insert(gone);
    ASSERT_EQ(m_context->save(), std::nullopt);
    kept.count = 7;
    m_context->update(kept);
    m_context->remove(gone);
    ASSERT_EQ(m_context->save(), std::nullopt);
    // A write that fails is no commit.
    Note clash;
    clash.title = QStringLiteral("kept");
    m_context->insert(clash);
    ASSERT_TRUE(m_context->save());

    using Kind = PersistentStore::Change::Kind;
    // Three saves were tried, but the last one failed and left no entry.
    ASSERT_EQ(commits.size(), 2u);
    ASSERT_EQ(commits[1].size(), 2u);
    // The changes keep the order in which they were made: first the update, then the removal.
    EXPECT_EQ(commits[1][0].kind, Kind::Update);
    EXPECT_EQ(commits[1][1].kind, Kind::Delete);
    // A delete still carries the object id, so a listener can tell which row went.
    EXPECT_EQ(commits[1][1].record.objectId(), gone.objectId);
    // The rows as stored, the save hook's work included.
    const QList<Note> stored = notes();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(Note::table().read(commits[1][0].record), stored.first());
}

TEST_F(PersistentStoreTest, FetchesByConditionOrderAndLimit)
{
    openStore();
    for (int i = 0; i < 5; ++i) {
        Note note;
        note.count = i;
        // The number in the title keeps it unique, as the schema demands.
        note.title = i % 2 ? QStringLiteral("odd %1").arg(i) : QString::number(i);
        note.link = QUrl(i % 2 ? QStringLiteral("https://odd.example") : QStringLiteral("https://even.example"));
        m_context->insert(note);
    }
    ASSERT_EQ(m_context->save(), std::nullopt);
    // The even link matches counts 0, 2 and 4. Sorted downwards they are 4, 2, 0, and the limit
    // then keeps 4 and 2, so it has to apply after the sort.
    const QList<Note> newest = notes(FetchRequest()
                                         .where(QStringLiteral("link"), QUrl(QStringLiteral("https://even.example")))
                                         .sortedBy(QStringLiteral("count"), false)
                                         .limitedTo(2));
    ASSERT_EQ(newest.size(), 2);
    EXPECT_EQ(newest[0].count, 4);
    EXPECT_EQ(newest[1].count, 2);
    EXPECT_EQ(m_context->fetchObjectIds(Note::entity()).objects.size(), 5);
}

TEST_F(PersistentStoreTest, FetchesTheRowsOfTheObjectIdsAlone)
{
    openStore();
    QList<ObjectId> objectIds;
    for (int i = 0; i < 4; ++i) {
        Note note;
        // The count equals the position in objectIds, so the results below name the ids that were
        // found.
        note.count = i;
        m_context->insert(note);
        objectIds.append(note.objectId);
    }
    ASSERT_EQ(m_context->save(), std::nullopt);
    // Takes the request by value because it adds the sort order to it.
    const auto counts = [&](FetchRequest request) {
        QList<qint64> found;
        for (const Note &note : notes(request.sortedBy(QStringLiteral("count"))))
            found.append(note.count);
        return found;
    };
    // The ids are given as 3, 1 but the rows come back by count: the list selects and does not
    // order.
    EXPECT_EQ(counts(FetchRequest().whereObjectIdAmong({objectIds[3], objectIds[1]})), (QList<qint64>{1, 3}));
    // Conditions narrow each other: of the rows 1 and 2, only the one with count 2 is left.
    EXPECT_EQ(counts(FetchRequest().whereObjectIdAmong({objectIds[2], objectIds[1]}).where(QStringLiteral("count"), 2)),
              (QList<qint64>{2}));
    // An empty list matches no row; it must not be taken for a missing condition, which would
    // match all four.
    EXPECT_EQ(counts(FetchRequest().whereObjectIdAmong({})), QList<qint64>());
    // An id without a row is no error, just no result.
    EXPECT_EQ(counts(FetchRequest().whereObjectIdAmong({objectIds[3] + 100})), QList<qint64>());
}

TEST_F(PersistentStoreTest, CountsTheRowsOfEachGroupAmongThoseMatched)
{
    openStore();
    for (int i = 0; i < 6; ++i) {
        Note note;
        note.count = i;
        note.title = QStringLiteral("note %1").arg(i);
        // Notes 0, 2 and 4 get the even link, 1 and 3 the odd one, and note 5 stays without, which
        // gives groups of 3, 2 and 1.
        if (i < 5)
            note.link = QUrl(i % 2 ? QStringLiteral("https://odd.example") : QStringLiteral("https://even.example"));
        m_context->insert(note);
    }
    ASSERT_EQ(m_context->save(), std::nullopt);
    const auto groups = [&](const FetchRequest &request) {
        QStringList found;
        const std::optional<StoreError> error = m_context->fetchGroups(
            Note::entity(), request, {QStringLiteral("link")}, [&](const Record &record, qint64 rows) {
                const Note note = Note::table().read(record);
                EXPECT_FALSE(note.title) << "only the grouped column is read";
                found.append(
                    QStringLiteral("%1 %2").arg(note.link ? note.link->toString() : QStringLiteral("none")).arg(rows));
            });
        EXPECT_EQ(error, std::nullopt);
        // Sorted here because the request asks for no order of the groups.
        found.sort();
        return found;
    };
    EXPECT_EQ(groups({}), (QStringList{"https://even.example 3", "https://odd.example 2", "none 1"}));
    // Asking for a present link removes the group of rows where it is NULL.
    EXPECT_EQ(groups(FetchRequest().wherePresent(QStringLiteral("link"))),
              (QStringList{"https://even.example 3", "https://odd.example 2"}));
    // These are one odd, one even and one linkless note, so the condition is applied before the
    // rows are counted.
    const QVariantList some{QStringLiteral("note 1"), QStringLiteral("note 2"), QStringLiteral("note 5")};
    EXPECT_EQ(groups(FetchRequest().whereAmong(QStringLiteral("title"), some)),
              (QStringList{"https://even.example 1", "https://odd.example 1", "none 1"}));
    EXPECT_EQ(groups(FetchRequest().whereAmong(QStringLiteral("title"), {})), QStringList());
    EXPECT_EQ(notes(FetchRequest().whereAmong(QStringLiteral("title"), some).sortedBy(QStringLiteral("count"))).size(),
              3);
}

TEST_F(PersistentStoreTest, NamesOutsideTheDescriptionAreRefused)
{
    openStore();
    Note note;
    m_context->insert(note);
    ASSERT_EQ(m_context->save(), std::nullopt);
    // Pasted between double quotes, this would close the column name and turn the condition into
    // one that holds for every row.
    const QString hostile = QStringLiteral("title\" IS NULL OR \"1\" = \"1");
    const FetchRequest requests[] = {
        FetchRequest().where(hostile, QStringLiteral("x")),
        FetchRequest().sortedBy(hostile),
        FetchRequest().wherePresent(hostile),
        FetchRequest().whereAmong(hostile, {QStringLiteral("x")}),
    };
    for (const FetchRequest &request : requests) {
        const FetchResult<Note> result = m_context->fetch<Note>(request);
        ASSERT_TRUE(result.error);
        EXPECT_TRUE(result.objects.isEmpty());
        EXPECT_TRUE(result.error->localizedDescription().contains(QStringLiteral("no attribute")));
    }

    // The refusal has to come before any group is handed over, so a call of the lambda is a
    // failure.
    const std::optional<StoreError> grouped
        = m_context->fetchGroups(Note::entity(), {}, {hostile}, [](const Record &, qint64) { ADD_FAILURE(); });
    ASSERT_TRUE(grouped);
    EXPECT_TRUE(grouped->localizedDescription().contains(QStringLiteral("no attribute")));

    // Both the entity and the column exist in the store, yet this is another description object,
    // and that is enough to refuse it.
    const EntityDescription stranger(QStringLiteral("Note"), {{QStringLiteral("title"), ColumnType::Text}});
    EXPECT_TRUE(m_context->fetchRecords(stranger, {}).error) << "only the store's own descriptions are used";
}

TEST_F(PersistentStoreTest, AFileOfTheFirstSchemaOpensAndKeepsItsRows)
{
    // Builds the file as version 1 would have left it. The version has to be set too: at 0 the
    // first migration would run and fail on the existing table.
    execRaw(firstSchema
            + QStringList{
                QStringLiteral("INSERT INTO Note (pk, title, count) VALUES (4, 'kept', 9)"),
                QStringLiteral("PRAGMA user_version = 1"),
            });
    openStore();
    EXPECT_EQ(m_store->schemaVersion(), 2);
    QList<Note> stored = notes();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().title, QStringLiteral("kept"));
    EXPECT_EQ(stored.first().count, 9);
    EXPECT_EQ(stored.first().savedTimes, std::nullopt);

    Note next;
    m_context->insert(next);
    EXPECT_GT(next.objectId, 4) << "new rows never take an existing object id";
    ASSERT_EQ(m_context->save(), std::nullopt);

    QSqlQuery raw(QSqlDatabase::database(m_store->connectionName()));
    ASSERT_TRUE(raw.exec(QStringLiteral("PRAGMA journal_mode")) && raw.next());
    EXPECT_EQ(raw.value(0).toString(), QStringLiteral("wal"));
}

TEST_F(PersistentStoreTest, TheStoreAndItsLogFilesAreTheirUsersOnly)
{
    // Qt reports the rights of the owner and of the current user as separate flags, so an exact
    // comparison needs both pairs.
    constexpr QFileDevice::Permissions ownerOnly
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    constexpr QFileDevice::Permissions everyoneReads = ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    struct Case {
        const char *name;
        // Files an older version left readable by everyone.
        bool leftReadable;
    };
    const Case cases[] = {{"new store", false}, {"store left readable", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Closes the store before its files are removed, the context first.
        m_context.reset();
        m_store.reset();
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(path() + QLatin1String(suffix));
        if (c.leftReadable) {
            openStore();
            m_context.reset();
            m_store.reset();
            for (const char *suffix : {"", "-wal", "-shm"}) {
                QFile file(path() + QLatin1String(suffix));
                // Closing the last connection normally makes SQLite delete its log files. Opening
                // to append creates a missing one and leaves the content of the main file
                // untouched.
                ASSERT_TRUE(file.open(QIODevice::Append));
                ASSERT_TRUE(file.setPermissions(everyoneReads));
            }
        }
        openStore();
        Note note;
        note.title = QStringLiteral("private");
        m_context->insert(note);
        ASSERT_EQ(m_context->save(), std::nullopt);
        // Checked while the store is still open, since the log files exist only then.
        for (const char *suffix : {"", "-wal", "-shm"}) {
            SCOPED_TRACE(suffix);
            ASSERT_TRUE(QFile::exists(path() + QLatin1String(suffix)));
            EXPECT_EQ(QFile::permissions(path() + QLatin1String(suffix)), ownerOnly);
        }
    }
}

TEST_F(PersistentStoreTest, RefusesFilesItCannotUse)
{
    struct Case {
        const char *name;
        std::function<void(PersistentStoreTest &)> prepare;
    };
    const Case cases[] = {
        {"not a database",
         [](PersistentStoreTest &test) {
             QFile file(test.path());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(4096, 'x'));
         }},
        {"a newer schema",
         [](PersistentStoreTest &test) { test.execRaw({QStringLiteral("PRAGMA user_version = 3")}); }},
        {"a half-made schema",
         [](PersistentStoreTest &test) {
             // The version is still 0, so the first migration runs and fails because the table is
             // already there.
             test.execRaw({QStringLiteral("CREATE TABLE \"Note\" (pk INTEGER PRIMARY KEY)")});
         }},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        QFile::remove(path());
        entry.prepare(*this);
        // Made directly, because openStore() expects success. It lives for one pass, so it is gone
        // before the next case removes the file.
        PersistentStore store(path(), {&Note::entity()}, migrations());
        // True here means that open() returned an error.
        EXPECT_TRUE(store.open());
        EXPECT_FALSE(store.isOpen());
    }
}

} // namespace
