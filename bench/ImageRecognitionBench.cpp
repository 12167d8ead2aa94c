// Recognition of a 1920x1080 capture holding 20 lines of text: our recogniser (one engine per call,
// grey pixels in memory) beside the tesseract command line reading the same picture as a PNG file,
// each with English data, reading the picture as one block of text. The command line runs once with OpenMP as it comes and once
// with one thread, which is how the recogniser runs.
#include "Quillbox/platform/ocr/TextRecognizer.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quillbox;

namespace {

QImage capture()
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor(246, 247, 250));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(22);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 34));
    for (int line = 0; line < 20; ++line)
        painter.drawText(QPointF(160, 60 + line * 50),
                         QStringLiteral("The quick brown fox jumps over the lazy dog in line %1").arg(line + 1));
    return image;
}

const QImage &theCapture()
{
    static const QImage image = capture();
    return image;
}

void recogniser(benchmark::State &state)
{
    qsizetype lines = 0;
    for (auto _ : state)
        lines
            = TextRecognizer::recognize(theCapture(), {QStringLiteral("eng")}).value_or(QList<RecognizedLine>()).size();
    state.counters["lines"] = double(lines);
}

void commandLine(benchmark::State &state, bool oneThread)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("capture.png"));
    theCapture().save(path);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (oneThread)
        environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    qsizetype lines = 0;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("tesseract"),
                      {path, QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("eng"), QStringLiteral("--psm"),
                       QStringLiteral("11")});
        process.waitForFinished(-1);
        lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size();
    }
    state.counters["lines"] = double(lines);
}

} // namespace

BENCHMARK(recogniser)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK_CAPTURE(commandLine, openmp, false)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK_CAPTURE(commandLine, oneThread, true)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
