// The library window over a large library, by default 100,000 saved words and 10,000 recent
// words, half of which are saved translations too, with 300 tags:
// `bench_library_window [SAVED [RECENT [analysis]]]` takes other counts, and with "analysis" every
// saved word has a stored analysis and alternatives of about the size the popup saves.
// Times from the request to the window painted with its first rows, from the request to the
// store's counts of the whole library shown beside them, from the request to the whole library
// read and shown, one search keystroke to the repaint, one tag added to the repaint, and the
// store counting the library on its own: the median of each in milliseconds, as wall-clock time
// and as the GUI thread's own CPU time (which a loaded machine inflates less). Memory: what the
// open window holds, as heap in use and as resident size, per stored word.
// The floor, in the same run: the two fetches held as plain records (the least a window that
// lists every word holds and reads), and one tag written to one record through the store.
#include "Quillbox/library/model/LibraryActions.h"
#include "Quillbox/library/model/Mac_LibraryViewModel.h"
#include "Quillbox/library/ui/Mac_LibraryListColumn.h"
#include "Quillbox/library/ui/Mac_LibraryView.h"
#include "Quillbox/platform/persistence/StoreContext.h"
#include "Quillbox/store/CoreDataController.h"
#include "Quillbox/store/RecentWord.h"
#include "Quillbox/store/Word.h"

#include "Quillbox/library/model/LibraryCounts.h"
#include "Quillbox/library/model/LibraryRecords.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <vector>

using namespace quillbox;

namespace {

constexpr int tagCount = 300;

QString tagsOf(int i)
{
    return QStringLiteral("[\"tag %1\",\"tag %2\"]").arg(i % tagCount).arg((i * 7 + 3) % tagCount);
}

// About the size of what the popup stores for one word.
QString analysisOf(int i)
{
    return QStringLiteral(R"({"translationExamples":[{"original":"a word %1 in a sentence","translation":"ein Wort %1 )"
                          R"(im Satz"},{"original":"another word %1","translation":"ein anderes Wort %1"}],)"
                          R"("wordAnalysis":"Word %1 is a noun that names a thing; it is used in everyday speech.",)"
                          R"("possibleMeanings":[{"meaning":"Wort %1","context":"in speech"},{"meaning":"Begriff %1",)"
                          R"("context":"in writing"}]})")
        .arg(i);
}

QString alternativesOf(int i)
{
    const QString item = QStringLiteral(R"({"normalizedTarget":"%1","displayTarget":"%1","posTag":"NOUN",)"
                                        R"("confidence":0.5,"prefixWord":"","backTranslations":[]})");
    return QStringLiteral(R"([{"normalizedSource":"word %1","displaySource":"word %1","translations":[)").arg(i)
        + item.arg(QStringLiteral("Begriff %1").arg(i)) + QLatin1Char(',')
        + item.arg(QStringLiteral("Vokabel %1").arg(i)) + QStringLiteral("]}]");
}

template<typename StoredRecord>
StoredRecord insert(StoreContext &context, int i, int translation, const QString &prefix)
{
    StoredRecord record;
    context.insert(record);
    record.sourceCode = QStringLiteral("en");
    record.targetCode = QStringLiteral("de");
    record.sourceWord = QStringLiteral("%1 word %2").arg(prefix).arg(translation);
    record.targetWord = QStringLiteral("%1 Wort %2").arg(prefix).arg(translation);
    record.createdAt = QDateTime::fromSecsSinceEpoch(1'600'000'000 + i, Qt::UTC);
    record.userTagsJSON = tagsOf(i);
    return record;
}

// The saved words, then the recent words: every second one the translation of a saved word.
void fill(StoreContext &context, int savedCount, int recentCount, bool withAnalysis)
{
    for (int i = 0; i < savedCount; ++i) {
        Word word = insert<Word>(context, i, i, QStringLiteral("saved"));
        if (withAnalysis) {
            word.wordAnalysisJSON = analysisOf(i);
            word.alternativesJSON = alternativesOf(i);
        }
        context.update(word);
        if (i % 1000 == 999)
            context.save();
    }
    for (int i = 0; i < recentCount; ++i) {
        const bool isSaved = i % 2 == 0 && i < savedCount;
        context.update(insert<RecentWord>(context, savedCount + i, i,
                                          isSaved ? QStringLiteral("saved") : QStringLiteral("recent")));
        if (i % 1000 == 999)
            context.save();
    }
    context.save();
}

// The heap the program uses now, and its resident size, in bytes; free memory is handed back first.
struct Memory {
    double heap = 0;
    double resident = 0;

    static Memory now()
    {
        malloc_trim(0);
        Memory memory;
        memory.heap = double(mallinfo2().uordblks);
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (statm.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> fields = statm.readAll().split(' ');
            if (fields.size() > 1)
                memory.resident = fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE));
        }
        return memory;
    }
    Memory since(const Memory &before) const { return {heap - before.heap, resident - before.resident}; }
};

void printMemory(const char *what, const Memory &held, int words)
{
    std::printf("%s: %.0f bytes heap, %.0f bytes resident per word (%.1f MB heap, %.1f MB resident)\n", what,
                held.heap / words, held.resident / words, held.heap / 1e6, held.resident / 1e6);
}

double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Wall-clock and CPU time of one measured step.
class Stopwatch
{
public:
    void restart()
    {
        m_wall.start();
        m_cpu = threadMilliseconds();
    }
    std::pair<double, double> elapsed() const
    {
        return {double(m_wall.nsecsElapsed()) / 1e6, threadMilliseconds() - m_cpu};
    }

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

struct Figures {
    std::vector<double> wall;
    std::vector<double> cpu;
    void add(std::pair<double, double> figures)
    {
        wall.push_back(figures.first);
        cpu.push_back(figures.second);
    }
};

// Renders what is pending and paints the window as the screen would show it.
std::pair<double, double> untilPainted(Mac_LibraryView &view, const Stopwatch &stopwatch)
{
    QApplication::processEvents();
    view.repaint();
    return stopwatch.elapsed();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void print(const char *what, const Figures &figures)
{
    std::printf("%s: %.1f ms wall, %.1f ms CPU (medians of %zu)\n", what, median(figures.wall), median(figures.cpu),
                figures.wall.size());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_STATE_HOME", (home.path() + QStringLiteral("/state")).toUtf8());
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const int savedCount = arguments.size() > 1 ? arguments.at(1).toInt() : 100'000;
    const int recentCount = arguments.size() > 2 ? arguments.at(2).toInt() : 10'000;
    const bool withAnalysis = arguments.size() > 3 && arguments.at(3) == QLatin1String("analysis");
    const int words = savedCount + recentCount;
    StoreContext &context = CoreDataController::viewContext();
    fill(context, savedCount, recentCount, withAnalysis);
    std::printf("%d saved words%s and %d recent words\n", savedCount, withAnalysis ? " with analysis" : "",
                recentCount);

    Figures counts;
    for (int run = 0; run < 5; ++run) {
        Stopwatch timer;
        timer.restart();
        const std::optional<LibraryCounts> counted = LibraryCounts::fetch(context);
        counts.add(timer.elapsed());
        if (!counted || counted->savedCount() != savedCount)
            std::printf("the store's counts are wrong: %lld saved words\n",
                        counted ? static_cast<long long>(counted->savedCount()) : -1LL);
    }

    // The floor: the records fetched and held, and one record's tags written.
    Figures fetches;
    Figures writes;
    Memory floorHeld;
    for (int run = 0; run < 5; ++run) {
        const Memory before = Memory::now();
        Stopwatch timer;
        timer.restart();
        LibraryRecords records = LibraryRecords::fetch(context);
        fetches.add(timer.elapsed());
        if (run == 0)
            floorHeld = Memory::now().since(before);
        Word word = records.savedWords.first();
        word.userTagsJSON = QStringLiteral("[\"floor %1\"]").arg(run);
        timer.restart();
        context.update(word);
        context.save();
        writes.add(timer.elapsed());
    }

    Figures opens;
    Figures countsShown;
    Figures loads;
    Figures keystrokes;
    Figures tags;
    Memory windowHeld;
    for (int run = 0; run < 5; ++run) {
        const Memory before = Memory::now();
        Stopwatch timer;
        timer.restart();
        auto view = std::make_unique<Mac_LibraryView>();
        view->resize(920, 560);
        view->show();
        opens.add(untilPainted(*view, timer));
        bool isCounted = false;
        QObject::connect(view.get(), &Mac_LibraryView::counted, view.get(), [&] { isCounted = true; });
        while (view->isLoading() && !isCounted)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        countsShown.add(untilPainted(*view, timer));
        while (view->isLoading())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        loads.add(untilPainted(*view, timer));
        view->viewModel().setSelectedScope(Mac_LibraryScope::all);
        untilPainted(*view, timer);

        QLineEdit *search = view->listColumn()->searchField();
        for (const QString &keys :
             {QStringLiteral("w"), QStringLiteral("o"), QStringLiteral("r"), QStringLiteral("d")}) {
            timer.restart();
            search->insert(keys);
            keystrokes.add(untilPainted(*view, timer));
        }
        search->clear();
        untilPainted(*view, timer);

        const std::optional<Mac_LibraryEntry> selected = view->actions().selectedEntry();
        timer.restart();
        view->actions().addTag(QStringLiteral("new tag %1").arg(run), *selected);
        tags.add(untilPainted(*view, timer));
        if (run == 0)
            windowHeld = Memory::now().since(before);
    }
    print("floor: both fetches into plain records", fetches);
    print("the store's counts of the library", counts);
    print("library request to painted first rows", opens);
    print("library request to the counts shown", countsShown);
    print("library request to the whole library shown", loads);
    print("search keystroke to repaint", keystrokes);
    print("floor: one record's tags written", writes);
    print("tag added to repaint", tags);
    printMemory("floor: both fetches held as plain records", floorHeld, words);
    printMemory("library window open", windowHeld, words);
    return 0;
}
