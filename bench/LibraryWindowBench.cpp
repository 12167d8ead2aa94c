// The library window over 10,000 saved and 10,000 recent words with 300 tags: from the request to
// the window painted with its first rows, one search keystroke to the repaint, and one tag added to
// the repaint. Prints the median of each in milliseconds, as wall-clock time and as the GUI
// thread's own CPU time (which a loaded machine inflates less).
#include "Quillbox/library/LibraryActions.h"
#include "Quillbox/library/Mac_LibraryViewModel.h"
#include "Quillbox/library/ui/Mac_LibraryListColumn.h"
#include "Quillbox/library/ui/Mac_LibraryView.h"
#include "Quillbox/platform/persistence/StoreContext.h"
#include "Quillbox/store/CoreDataController.h"
#include "Quillbox/store/RecentWord.h"
#include "Quillbox/store/Word.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace quillbox;

namespace {

constexpr int wordsOfEachKind = 10'000;
constexpr int tagCount = 300;

QString tagsOf(int i)
{
    return QStringLiteral("[\"tag %1\",\"tag %2\"]").arg(i % tagCount).arg((i * 7 + 3) % tagCount);
}

template<typename StoredRecord>
void insert(StoreContext &context, int i, const QString &prefix)
{
    StoredRecord record;
    context.insert(record);
    record.sourceCode = QStringLiteral("en");
    record.targetCode = QStringLiteral("de");
    record.sourceWord = QStringLiteral("%1 word %2").arg(prefix).arg(i);
    record.targetWord = QStringLiteral("%1 Wort %2").arg(prefix).arg(i);
    record.createdAt = QDateTime::fromSecsSinceEpoch(1'600'000'000 + i, Qt::UTC);
    record.userTagsJSON = tagsOf(i);
    context.update(record);
}

void fill(StoreContext &context)
{
    for (int i = 0; i < wordsOfEachKind; ++i) {
        insert<Word>(context, i, QStringLiteral("saved"));
        insert<RecentWord>(context, i, QStringLiteral("recent"));
        if (i % 1000 == 999)
            context.save();
    }
    context.save();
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
    fill(CoreDataController::viewContext());

    Figures opens;
    Figures keystrokes;
    Figures tags;
    for (int run = 0; run < 5; ++run) {
        Stopwatch timer;
        timer.restart();
        auto view = std::make_unique<Mac_LibraryView>();
        view->resize(920, 560);
        view->show();
        opens.add(untilPainted(*view, timer));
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
    }
    print("library request to painted first rows", opens);
    print("search keystroke to repaint", keystrokes);
    print("tag added to repaint", tags);
    return 0;
}
