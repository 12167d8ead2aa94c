// The tray popup against a bare Qt floor, in one run inside scripts/headless-desktop
// --window-manager --compositor: exec to mapped, show (hot key to mapped, ten times), RSS, PSS and
// the shared libraries loaded 3 s after shown, and wake-ups in 10 s idle with the window shown and
// hidden. Both grab the same hot key and are shown by it and hidden by Escape.
// Then exec to mapped again over more starts taking turns (5, or the count given).
//   scripts/headless-desktop --compositor --window-manager --tray -- build/rel/bin/bench_popup [starts]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

bool isMapped(qint64 pid, const QString &title)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"), QString::number(pid),
                  QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                  QLatin1Char('^') + title + QLatin1Char('$')});
    search.waitForFinished(10'000);
    return search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty();
}

void xdotoolKey(const QString &keys)
{
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

// Milliseconds until the condition holds; none after 60 s.
std::optional<double> timeUntil(const std::function<bool()> &condition, const QElapsedTimer &since)
{
    while (since.elapsed() < 60'000) {
        if (condition())
            return since.nsecsElapsed() / 1e6;
    }
    return std::nullopt;
}

struct Memory {
    qint64 rssKiB = 0;
    qint64 pssKiB = 0;
};

Memory memoryOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    Memory memory;
    if (!file.open(QIODevice::ReadOnly))
        return memory;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 2 && parts[0] == "Rss:")
            memory.rssKiB = parts[1].toLongLong();
        if (parts.size() >= 2 && parts[0] == "Pss:")
            memory.pssKiB = parts[1].toLongLong();
    }
    return memory;
}

// Context switches of each thread: each time a sleeping thread is woken counts one.
QHash<QString, qint64> wakeUps(qint64 pid)
{
    QHash<QString, qint64> counts;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task) + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                counts[task] += line.split(':').value(1).trimmed().toLongLong();
        }
    }
    return counts;
}

// A thread that ends meanwhile (an idle pool thread expiring) counts what it did before.
qint64 idleWakeUps(qint64 pid)
{
    QThread::sleep(1);
    const QHash<QString, qint64> before = wakeUps(pid);
    QThread::sleep(10);
    const QHash<QString, qint64> after = wakeUps(pid);
    qint64 total = 0;
    for (auto it = after.begin(); it != after.end(); ++it)
        total += it.value() - before.value(it.key(), 0);
    return total;
}

struct Figures {
    std::optional<double> execToMapped;
    std::vector<double> shows;
    Memory memory;
    qsizetype libraries = 0;
    qint64 idleShownBlinking = 0;
    qint64 idleShown = 0;
    qint64 idleHidden = 0;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The shared libraries the process has mapped.
qsizetype sharedLibraries(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QSet<QByteArray> libraries;
    if (!maps.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype path = line.indexOf('/');
        if (path < 0)
            continue;
        const QByteArray file = line.mid(path);
        const QByteArray name = file.mid(file.lastIndexOf('/') + 1);
        if (name.endsWith(".so") || name.contains(".so."))
            libraries.insert(file);
    }
    return libraries.size();
}

// Starts the program, shows its window by the hot key once it has logged the key's grab, hides it
// by Escape; both the popup and its floor are driven so. A start that is not full measures only
// exec to mapped and the memory 3 s after.
Figures measureProgram(const QString &program, const QString &title, const QProcessEnvironment &environment,
                       bool full = true)
{
    QProcess process;
    process.setProgram(program);
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    QByteArray log;
    const auto ready = [&] {
        process.waitForReadyRead(1);
        log += process.readAllStandardError();
        return log.contains("Registered global hotkey");
    };
    const auto show = [] { xdotoolKey(QStringLiteral("shift+alt+t")); };
    const auto hide = [] { xdotoolKey(QStringLiteral("Escape")); };
    Figures figures;
    QElapsedTimer sinceExec;
    sinceExec.start();
    process.start();
    process.waitForStarted();
    const qint64 pid = process.processId();
    figures.execToMapped = timeUntil(
        [&] {
            if (!ready())
                return false;
            show();
            QElapsedTimer wait;
            wait.start();
            while (wait.elapsed() < 5'000) {
                if (isMapped(pid, title))
                    return true;
            }
            return false;
        },
        sinceExec);
    QThread::sleep(3);
    figures.memory = memoryOf(pid);
    figures.libraries = sharedLibraries(pid);
    if (!full) {
        process.kill();
        process.waitForFinished();
        return figures;
    }
    // The caret of a focused field blinks for 10 s after the last input, then holds still.
    figures.idleShownBlinking = idleWakeUps(pid);
    figures.idleShown = idleWakeUps(pid);
    for (int round = 0; round < 10; ++round) {
        hide();
        QElapsedTimer gone;
        gone.start();
        timeUntil([&] { return !isMapped(pid, title); }, gone);
        QThread::msleep(300);
        show();
        QElapsedTimer shown;
        shown.start();
        if (const std::optional<double> time = timeUntil([&] { return isMapped(pid, title); }, shown))
            figures.shows.push_back(*time);
    }
    hide();
    QElapsedTimer gone;
    gone.start();
    timeUntil([&] { return !isMapped(pid, title); }, gone);
    figures.idleHidden = idleWakeUps(pid);
    process.kill();
    process.waitForFinished();
    return figures;
}

void print(const char *name, const Figures &figures)
{
    std::printf(
        "%-10s exec->mapped %8.1f ms   show median %6.1f ms (min %6.1f, max %6.1f, n=%zu)   RSS %6lld KiB   "
        "PSS %6lld KiB   libraries %3lld   idle wake-ups/10 s shown %lld (4-14 s after showing: %lld) hidden %lld\n",
        name, figures.execToMapped.value_or(-1), median(figures.shows),
        figures.shows.empty() ? 0 : *std::min_element(figures.shows.begin(), figures.shows.end()),
        figures.shows.empty() ? 0 : *std::max_element(figures.shows.begin(), figures.shows.end()), figures.shows.size(),
        static_cast<long long>(figures.memory.rssKiB), static_cast<long long>(figures.memory.pssKiB),
        static_cast<long long>(figures.libraries), static_cast<long long>(figures.idleShown),
        static_cast<long long>(figures.idleShownBlinking), static_cast<long long>(figures.idleHidden));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("bench_popup: run it inside scripts/headless-desktop --window-manager\n", stderr);
        return 2;
    }
    // A private home, so the program starts as on a fresh account.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, folder] : {std::pair{"HOME", ""},
                                       {"XDG_CONFIG_HOME", "/config"},
                                       {"XDG_DATA_HOME", "/data"},
                                       {"XDG_STATE_HOME", "/state"},
                                       {"XDG_CACHE_HOME", "/cache"},
                                       {"XDG_RUNTIME_DIR", "/runtime"}}) {
        const QString path = home.path() + QString::fromLatin1(folder);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(QString::fromLatin1(name), path);
    }

    // The same log rule for both; it makes the popup log its hot key's grab, as the floor always does.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("QuillboxMac.GlobalHotkey.debug=true"));
    const Figures floorFigures
        = measureProgram(QStringLiteral(QUILLBOX_POPUP_FLOOR), QStringLiteral("Floor"), environment);
    const Figures popupFigures
        = measureProgram(QStringLiteral(QUILLBOX_PROGRAM), QStringLiteral("Quillbox"), environment);

    print("floor", floorFigures);
    print("quillbox", popupFigures);
    if (floorFigures.execToMapped && popupFigures.execToMapped)
        std::printf(
            "ratios: exec->mapped %.2fx (target <= 1.5x), show %.2fx (target <= 2x), RSS %.2fx (target <= 1.5x)\n",
            *popupFigures.execToMapped / *floorFigures.execToMapped,
            median(popupFigures.shows) / std::max(0.001, median(floorFigures.shows)),
            double(popupFigures.memory.rssKiB) / std::max<qint64>(1, floorFigures.memory.rssKiB));

    // One start of each says more of the machine's load than of the programs: more starts, taking
    // turns, and the median of each program's and of their ratios.
    const int starts = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    std::vector<double> floorStarts, popupStarts, ratios;
    for (int start = 0; start < starts; ++start) {
        const Figures floor
            = measureProgram(QStringLiteral(QUILLBOX_POPUP_FLOOR), QStringLiteral("Floor"), environment, false);
        const Figures popup
            = measureProgram(QStringLiteral(QUILLBOX_PROGRAM), QStringLiteral("Quillbox"), environment, false);
        if (!floor.execToMapped || !popup.execToMapped)
            continue;
        floorStarts.push_back(*floor.execToMapped);
        popupStarts.push_back(*popup.execToMapped);
        ratios.push_back(*popup.execToMapped / *floor.execToMapped);
    }
    if (!ratios.empty())
        std::printf("exec->mapped over %zu alternating starts: floor median %.1f ms, quillbox median %.1f ms, "
                    "median ratio %.2fx (target <= 1.5x)\n",
                    ratios.size(), median(floorStarts), median(popupStarts), median(ratios));
    return 0;
}
