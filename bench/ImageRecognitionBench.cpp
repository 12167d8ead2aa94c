// Recognition of 1920x1080 captures holding 20 lines of text: our recogniser (one engine per call,
// grey pixels in memory) beside the tesseract command line reading the same picture as a PNG file,
// both reading the picture as one block of text. In English the recogniser is given its languages
// and the command line runs once with OpenMP as it comes and once with one thread, which is how the
// recogniser runs. The recogniser also detects the script of each capture first, as it does for an
// English user; in Japanese and Russian the command line is told the right language, with one thread.
// Ten captures in a row show what resident memory each keeps: recognised on the recognition thread,
// as the program does, and each on a worker thread of its own that stays, as the threads of a shared
// pool do.
#include "Quillbox/platform/ocr/RecognitionWorker.h"
#include "Quillbox/platform/ocr/TextRecognizer.h"

#include <QEventLoop>
#include <QFile>
#include <QFont>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace quillbox;

namespace {

// Screen captures hold about 96 pixels per inch: 3780 a metre.
constexpr int dotsPerMeter = 3780;

struct Capture {
    QString line;
    QString language;
};

const Capture english{QStringLiteral("The quick brown fox jumps over the lazy dog in line %1"), QStringLiteral("eng")};
const Capture japanese{QStringLiteral("素早い茶色の狐がのろまな犬を飛び越える。これは%1行目です"),
                       QStringLiteral("jpn")};
const Capture russian{QStringLiteral("Быстрая коричневая лиса прыгает через ленивую собаку в строке %1"),
                      QStringLiteral("rus")};

QImage picture(const Capture &capture)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(QColor(246, 247, 250));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Japanese falls back to WenQuanYi Micro Hei.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(24);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 34));
    for (int line = 0; line < 20; ++line)
        painter.drawText(QPointF(160, 60 + line * 50), capture.line.arg(line + 1));
    return image;
}

const QImage &thePicture(const Capture &capture)
{
    static QHash<QString, QImage> pictures;
    auto found = pictures.find(capture.language);
    if (found == pictures.end())
        found = pictures.insert(capture.language, picture(capture));
    return *found;
}

void recogniser(benchmark::State &state)
{
    qsizetype lines = 0;
    for (auto _ : state)
        lines = TextRecognizer::recognize(thePicture(english), {english.language})
                    .value_or(QList<RecognizedLine>())
                    .size();
    state.counters["lines"] = double(lines);
}

void detectingRecogniser(benchmark::State &state, const Capture &capture)
{
    qsizetype lines = 0;
    for (auto _ : state)
        lines = TextRecognizer::recognizeInDetectedScript(thePicture(capture), {english.language})
                    .value_or(QList<RecognizedLine>())
                    .size();
    state.counters["lines"] = double(lines);
}

// User and system time of the ended child processes waited for so far.
double childProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval &time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void commandLine(benchmark::State &state, const Capture &capture, bool oneThread)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("capture.png"));
    thePicture(capture).save(path);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (oneThread)
        environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    qsizetype lines = 0;
    // The command line's processor time, which the CPU column (this process's) leaves out: on a busy
    // machine the real times of the two sides wait for the processor by different amounts.
    double childSeconds = 0;
    for (auto _ : state) {
        const double before = childProcessorSeconds();
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("tesseract"),
                      {path, QStringLiteral("-"), QStringLiteral("-l"), capture.language, QStringLiteral("--psm"),
                       QStringLiteral("6")});
        process.waitForFinished(-1);
        lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size();
        childSeconds += childProcessorSeconds() - before;
    }
    state.counters["lines"] = double(lines);
    state.counters["childCpuMs"] = benchmark::Counter(childSeconds * 1000, benchmark::Counter::kAvgIterations);
}

// Resident memory of this process in megabytes.
double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024) : 0;
}

std::optional<QList<RecognizedLine>> recogniseACapture()
{
    return TextRecognizer::recognizeInDetectedScript(thePicture(english), {english.language});
}

// Waits on an event loop as the program does: waitForFinished() would run a work not yet started on
// this thread.
template<typename T>
void awaitFinished(const QFuture<T> &future)
{
    QFutureWatcher<T> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<T>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
}

// Resident megabytes after each of ten captures, once its work has ended; growth is what the tenth
// holds beyond the second.
void tenCaptures(benchmark::State &state, bool ownThreads)
{
    std::array<double, 10> resident{};
    std::vector<std::unique_ptr<QThreadPool>> threads;
    thePicture(english);
    for (auto _ : state) {
        for (double &after : resident) {
            if (ownThreads) {
                threads.push_back(std::make_unique<QThreadPool>());
                awaitFinished(QtConcurrent::run(threads.back().get(), recogniseACapture));
            } else {
                awaitFinished(RecognitionWorker::run(recogniseACapture));
            }
            after = residentMegabytes();
        }
    }
    state.counters["secondMb"] = resident[1];
    state.counters["tenthMb"] = resident[9];
    state.counters["growthMb"] = resident[9] - resident[1];
}

} // namespace

BENCHMARK_CAPTURE(tenCaptures, recognitionThread, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(tenCaptures, threadsOfTheirOwn, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(recogniser)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK_CAPTURE(commandLine, openmp, english, false)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK_CAPTURE(commandLine, oneThread, english, true)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK_CAPTURE(detectingRecogniser, english, english)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK_CAPTURE(detectingRecogniser, japanese, japanese)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK_CAPTURE(commandLine, japanese, japanese, true)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK_CAPTURE(detectingRecogniser, russian, russian)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK_CAPTURE(commandLine, russian, russian, true)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
