// Pulls 10,000 library documents from the embedded document database into the local store.
#include "SignedInAuth.h"

#include "Quillbox/platform/cloud/CloudAuth.h"
#include "Quillbox/platform/cloud/EmbeddedCloudDocuments.h"
#include "Quillbox/store/CoreDataController.h"
#include "Quillbox/store/Word.h"
#include "Quillbox/store/WordCloudRepository.h"
#include "Quillbox/store/WordCloudSyncStatus.h"
#include "Quillbox/store/WordController.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace quillbox;

namespace {

constexpr int libraryDocuments = 10'000;

// Built outside the coroutine: GCC 12 rejects string literals in braced lists inside one.
CloudFields libraryDocument(int i, const QString &id)
{
    // arg() fills both %1 in pkey, so i = 7 gives "en#word 7#de#Wort 7". The index makes each key
    // and word pair distinct, and the timestamps rise by one second per document.
    return CloudFields{{"id", id},
                       {"pkey", QStringLiteral("en#word %1#de#Wort %1").arg(i)},
                       {"sourceCode", "en"},
                       {"sourceWord", QStringLiteral("word %1").arg(i)},
                       {"targetCode", "de"},
                       {"targetWord", QStringLiteral("Wort %1").arg(i)},
                       {"createdAt", CloudTimestamp(1'600'000'000 + i, 0)},
                       {"updatedAt", CloudTimestamp(1'600'000'000 + i, 0)},
                       {"userTags", CloudValue::Array{"bench"}}};
}

// A function of its own, like libraryDocument, because seedLibrary is a coroutine and this list
// holds a string literal.
CloudFields migratedUser()
{
    return CloudFields{{"dataSchemaVersion", 2}};
}

// The id "bench" names both the owner of the library and the user document written at the end; the
// two must change together.
QCoro::Task<> seedLibrary(CloudDocuments &documents)
{
    const CloudCollectionReference library = WordCloudRepository::libraryCollection(QStringLiteral("bench"));
    CloudWriteBatch batch;
    for (int i = 0; i < libraryDocuments; ++i) {
        const QString id = Record::uuidText(QUuid::createUuid());
        batch.setMerge(library.document(id), libraryDocument(i, id));
        // Commits after every 450 documents, and after the last one so that the remainder is not
        // lost: 10,000 make 22 full batches and one of 100. The batch is moved into commit(), so a
        // new one is assigned before it is filled again.
        if (batch.size() == 450 || i == libraryDocuments - 1) {
            co_await documents.commit(std::move(batch));
            batch = CloudWriteBatch();
        }
    }
    // Migrated, as an account that has used the current layout for a while.
    co_await documents.setMerge(CloudDocuments::collection(QStringLiteral("users")).document(QStringLiteral("bench")),
                                migratedUser());
}

void BM_PullLibrary(benchmark::State &state)
{
    for (auto _ : state) {
        // The wipe is kept off the clock; it makes each iteration pull into an emptied store
        // instead of one the previous iteration filled.
        state.PauseTiming();
        CoreDataController::wipeUserScopedData();
        state.ResumeTiming();
        QCoro::waitFor(WordController::shared().syncWordsWithCloud());
        state.PauseTiming();
        // Both the row count and the sync status are checked, still off the clock, so that a
        // partial or failed pull does not pass for a fast one.
        const qsizetype words
            = CoreDataController::viewContext().fetchObjectIds(Word::table().description()).objects.size();
        if (words != libraryDocuments
            || WordCloudSyncStatus::shared().state().kind() != WordCloudSyncState::Case::Synced)
            state.SkipWithError("the pull did not mirror the library");
        state.ResumeTiming();
    }
    state.counters["documents"] = libraryDocuments;
}
// Wall time is reported, so time the pull spends waiting counts as well as processor time.
BENCHMARK(BM_PullLibrary)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Every file lives in a private folder, never in the real home.
    QTemporaryDir home;
    // Set before the application object and the stores exist, so that paths they look up later
    // fall inside the temporary folder. That folder is declared first and so outlives the other
    // locals.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    QCoreApplication app(argc, argv);
    bench::SignedInAuth auth;
    // Only the address is handed over here and for the documents below, so both objects must live
    // until the benchmarks have ended.
    CloudAuth::setShared(&auth);
    EmbeddedCloudDocuments documents;
    CloudDocuments::setShared(&documents);
    // Seeding runs once, before any benchmark, so it is not part of the measured time; every
    // iteration pulls these same documents.
    QCoro::waitFor(seedLibrary(documents));
    std::printf("Seeded %d library documents.\n", libraryDocuments);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
