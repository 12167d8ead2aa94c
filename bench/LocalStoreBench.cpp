// Inserts 100,000 words in batches of 1,000 through the persistence layer and with plain sqlite3
// prepared statements into the same schema, then times the read of the 20 newest recent words
// out of 100,000. Prints the rates and the ratio to the plain baseline.
#include "Quillbox/platform/persistence/PersistentStore.h"
#include "Quillbox/platform/persistence/StoreContext.h"
#include "Quillbox/store/BrindlexModel.h"
#include "Quillbox/store/RecentWord.h"
#include "Quillbox/store/Word.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quillbox;

namespace {

constexpr int wordCount = 100'000;
// Must divide wordCount evenly: the batch loops run to start + batchSize with no clamp, so 100,000
// / 1,000 gives 100 full batches, while a size of 3,000 would index past the end of the words.
constexpr int batchSize = 1'000;
constexpr int runs = 5;
constexpr int fetchRepeats = 200;

// Fills every field that main() later dereferences for the keys and ids. The fields left unset,
// such as the analysis, go in as NULL on the plain side.
std::vector<Word> makeWords()
{
    std::vector<Word> words;
    words.reserve(wordCount);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < wordCount; ++i) {
        Word word;
        word.id = QUuid::createUuid();
        word.createdAt = now;
        word.updatedAt = now;
        word.sourceCode = QStringLiteral("en");
        word.sourceWord = QStringLiteral("word number %1").arg(i);
        word.targetCode = QStringLiteral("es");
        word.targetWord = QStringLiteral("palabra número %1").arg(i);
        word.userTagsJSON = QStringLiteral("[\"bench\"]");
        words.push_back(std::move(word));
    }
    return words;
}

// Sorts its own copy, so the caller's order stays. Five runs give index 2, the true middle; 200
// fetches give index 100, the upper of the two middle values. The list must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seconds to insert every word through the store's contexts, one save per batch.
double insertThroughLayer(const QString &path, const std::vector<Word> &words)
{
    // Opened before the timer starts, so creating the schema is not part of the measured time.
    PersistentStore store(path, BrindlexModel::entities(), BrindlexModel::migrations());
    if (auto error = store.open()) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(error->localizedDescription()));
        std::exit(1);
    }
    StoreContext context(store);
    QElapsedTimer timer;
    timer.start();
    for (int start = 0; start < wordCount; start += batchSize) {
        for (int i = start; i < start + batchSize; ++i) {
            // The source vector is const and reused by each run, so every insert works on a copy,
            // and making that copy counts as layer time.
            Word word = words[std::size_t(i)];
            context.insert(word);
        }
        if (auto error = context.save()) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(error->localizedDescription()));
            std::exit(1);
        }
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

// Accepts the success codes of exec and prepare (OK) and of step (DONE, ROW). Call it straight
// after the SQLite call it judges, because sqlite3_errmsg describes the connection's most recent
// one.
void check(int result, sqlite3 *db)
{
    if (result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite3: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The length is in bytes, two per UTF-16 unit: "en" binds as 4. SQLITE_STATIC means SQLite keeps
// the pointer without copying, so the characters must live until the row is stepped. They do, even
// for ids and keys that arrive as temporary optionals, since a QString copy shares its buffer with
// the string in the caller's vector.
void bindText(sqlite3_stmt *statement, int index, const std::optional<QString> &text)
{
    if (text)
        sqlite3_bind_text16(statement, index, text->utf16(), int(text->size() * 2), SQLITE_STATIC);
    else
        sqlite3_bind_null(statement, index);
}

void bindMs(sqlite3_stmt *statement, int index, const std::optional<QDateTime> &date)
{
    if (date)
        sqlite3_bind_int64(statement, index, date->toMSecsSinceEpoch());
    else
        sqlite3_bind_null(statement, index);
}

// The same rows, already carrying their keys, through plain prepared statements.
double insertPlain(const QString &path, const std::vector<Word> &words, const std::vector<QString> &keys,
                   const std::vector<QString> &ids)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(QFile::encodeName(path).constData(), &db), db);
    // In WAL mode with synchronous NORMAL a commit does not wait for a disk sync, so the 100
    // commits below mostly measure insert work.
    check(sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr), db);
    // Runs in list order and before the prepare below, which fails unless the Word table exists.
    for (const PersistentStore::Migration &migration : BrindlexModel::migrations()) {
        for (const QString &statement : migration.statements)
            check(sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr), db);
    }
    sqlite3_stmt *insert = nullptr;
    // Prepared once and reused for all rows. Parameters are numbered from 1 in column order, so a
    // change to the column list means renumbering the binds in the loop.
    check(
        sqlite3_prepare_v2(db,
                           "INSERT INTO Word (pk, checkedTimes, createdAt, id, lastCheckedAt, alternativesJSON, pkey, "
                           "sourceCode, sourceWord, targetCode, targetWord, updatedAt, userTagsJSON, "
                           "wordAnalysisJSON, image) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &insert, nullptr),
        db);
    QElapsedTimer timer;
    timer.start();
    for (int start = 0; start < wordCount; start += batchSize) {
        // One transaction per batch matches the layer's one save per batch; without it SQLite
        // would commit every row separately.
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        for (int i = start; i < start + batchSize; ++i) {
            const Word &word = words[std::size_t(i)];
            // Keys start at 1, so word 0 gets pk 1 and the last word pk 100,000.
            sqlite3_bind_int64(insert, 1, i + 1);
            sqlite3_bind_null(insert, 2);
            bindMs(insert, 3, word.createdAt);
            bindText(insert, 4, ids[std::size_t(i)]);
            bindMs(insert, 5, word.lastCheckedAt);
            bindText(insert, 6, word.alternativesJSON);
            bindText(insert, 7, keys[std::size_t(i)]);
            bindText(insert, 8, word.sourceCode);
            bindText(insert, 9, word.sourceWord);
            bindText(insert, 10, word.targetCode);
            bindText(insert, 11, word.targetWord);
            bindMs(insert, 12, word.updatedAt);
            bindText(insert, 13, word.userTagsJSON);
            bindText(insert, 14, word.wordAnalysisJSON);
            sqlite3_bind_null(insert, 15);
            check(sqlite3_step(insert), db);
            // A stepped statement refuses new bindings until it is reset. Reset keeps the old
            // values, which is harmless as all 15 parameters are bound again for each row.
            sqlite3_reset(insert);
        }
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }
    // Read before the close, which may checkpoint the WAL; the layer's time likewise stops before
    // its store is destroyed. The statement has to be finalized first, or sqlite3_close reports
    // busy and leaves the connection open.
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return seconds;
}

// Median milliseconds of the translator's read: 20 newest recent words out of 100,000.
double fetchNewestRecentWords(const QString &path)
{
    PersistentStore store(path, BrindlexModel::entities(), BrindlexModel::migrations());
    if (store.open())
        std::exit(1);
    StoreContext context(store);
    // Filling the table is untimed setup; only the fetches further down are measured.
    for (int start = 0; start < wordCount; start += batchSize) {
        for (int i = start; i < start + batchSize; ++i) {
            RecentWord word;
            context.insert(word);
            word.sourceWord = QStringLiteral("recent %1").arg(i);
            word.targetWord = QStringLiteral("reciente %1").arg(i);
            word.sourceCode = QStringLiteral("en");
            word.targetCode = QStringLiteral("es");
            // The fields are assigned after the insert, so this passes their final values to the
            // context before the batch is saved.
            context.update(word);
        }
        if (context.save())
            std::exit(1);
    }
    // The false asks for descending order, which puts the newest first.
    const FetchRequest request = FetchRequest().sortedBy(QStringLiteral("createdAt"), false).limitedTo(20);
    std::vector<double> times;
    for (int i = 0; i < fetchRepeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        const FetchResult<RecentWord> result = context.fetch<RecentWord>(request);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Checked after the time is taken, so it adds nothing to the figure, and a failed or short
        // fetch ends the run instead of passing as a fast one.
        if (!result.ok() || result.objects.size() != 20)
            std::exit(1);
    }
    return median(times);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const std::vector<Word> words = makeWords();
    std::vector<QString> keys;
    std::vector<QString> ids;
    for (const Word &word : words) {
        // Joined ahead of the timed loop, for example "en#word number 7#es#palabra número 7".
        keys.push_back(*word.sourceCode + QLatin1Char('#') + *word.sourceWord + QLatin1Char('#') + *word.targetCode
                       + QLatin1Char('#') + *word.targetWord);
        ids.push_back(Record::uuidText(*word.id));
    }

    std::vector<double> layer;
    std::vector<double> plain;
    // Each run gets new files, so the tables start empty and the fixed pk values cannot collide.
    // Alternating the two sides spreads a slow spell of the machine over both.
    for (int run = 0; run < runs; ++run) {
        plain.push_back(insertPlain(dir.filePath(QStringLiteral("plain-%1.sqlite").arg(run)), words, keys, ids));
        layer.push_back(insertThroughLayer(dir.filePath(QStringLiteral("layer-%1.sqlite").arg(run)), words));
    }
    // Rows per second from the median seconds: 4 s for the layer is 25,000 rows/s and 2.5 s for
    // plain is 40,000, a ratio of 62.5 %.
    const double layerRate = wordCount / median(layer);
    const double plainRate = wordCount / median(plain);
    std::printf("insert %d words in batches of %d (median of %d runs)\n", wordCount, batchSize, runs);
    std::printf("  persistence layer: %10.0f rows/s\n", layerRate);
    std::printf("  plain sqlite3:     %10.0f rows/s\n", plainRate);
    std::printf("  ratio:             %10.1f %% of the baseline (target >= 50 %%)\n", 100.0 * layerRate / plainRate);

    const double fetchMs = fetchNewestRecentWords(dir.filePath(QStringLiteral("recent.sqlite")));
    std::printf("fetch 20 newest of %d recent words: median %.3f ms over %d fetches (target < 5 ms)\n", wordCount,
                fetchMs, fetchRepeats);
    // The targets are only printed; missing one does not change the exit code.
    return 0;
}
