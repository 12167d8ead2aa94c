// A long translation streamed in 6-byte deltas over loopback, shown by the tray popup and, as the
// floor, by a bare reply reader that sets a label per delta; both are timed until their label has
// painted the whole answer. Each run is a process of its own, so its peak memory is its own; the two
// alternate, and the medians of time and peak are compared at 1 KB, 10 KB and 100 KB (or at the
// sizes given as arguments).
//   bench_long_answer [bytes ...]
#include "EventServer.h"
#include "FixtureProcess.h"
#include "SignedInAuth.h"

#include "Quillbox/app/Mac_MenuBarPopupWindow.h"
#include "Quillbox/platform/bundle/InfoDictionary.h"
#include "Quillbox/platform/speech/SpeechSynthesizer.h"
#include "Quillbox/shell/AppState.h"
#include "Quillbox/store/RecentLanguageStore.h"
#include "Quillbox/translator/model/Mac_MainViewModel.h"
#include "Quillbox/translator/ui/Mac_MainView.h"
#include "Quillbox/translator/ui/Mac_ResultsSection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

using namespace quillbox;

namespace {

constexpr char delta[] = "word. ";
// A run that has not painted its answer by then has failed.
constexpr std::chrono::minutes giveUp(1);

QByteArray events(qsizetype bytes)
{
    QByteArray body;
    for (qsizetype sent = 0; sent < bytes; sent += sizeof(delta) - 1)
        body += QByteArrayLiteral("event: chunk\ndata: {\"delta\":\"") + delta + "\"}\n\n";
    return body + "event: done\ndata: {}\n\n";
}

// The length of the whole answer the events carry.
qsizetype answerLength(qsizetype bytes)
{
    const qsizetype step = sizeof(delta) - 1;
    return (bytes + step - 1) / step * step;
}

double milliseconds(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

qint64 peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Watches a label's paints until one of them shows a text of the given length.
class PaintOfLength : public QObject
{
public:
    PaintOfLength(QLabel *label, qsizetype length, std::function<void()> shown)
        : m_label(label)
        , m_length(length)
        , m_shown(std::move(shown))
    {
        label->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_label && event->type() == QEvent::Paint && m_label->text().size() == m_length && m_shown)
            std::exchange(m_shown, nullptr)();
        return false;
    }

private:
    QLabel *m_label;
    qsizetype m_length;
    std::function<void()> m_shown;
};

// The bare reader: the reply's lines, each chunk's delta appended and the label set, until the
// label has painted the whole answer.
double readIntoLabel(const QString &baseAddress, qsizetype bytes)
{
    QLabel label;
    label.setWordWrap(true);
    label.show();
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(baseAddress + QStringLiteral("/v2/translate/stream")));
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "text/event-stream");
    QElapsedTimer clock;
    clock.start();
    double shown = 0;
    bool finished = false;
    QEventLoop loop;
    const PaintOfLength watch(&label, answerLength(bytes), [&] {
        shown = milliseconds(clock);
        if (finished)
            loop.quit();
    });
    QTimer::singleShot(giveUp, &loop, &QEventLoop::quit);
    QNetworkReply *reply = manager.post(request, QByteArray("{}"));
    QString accumulated;
    QObject::connect(reply, &QNetworkReply::readyRead, [&]() {
        while (reply->canReadLine()) {
            const QByteArray line = reply->readLine();
            if (!line.startsWith("data: {\"delta\""))
                continue;
            accumulated += QJsonDocument::fromJson(line.mid(6)).object().value(QStringLiteral("delta")).toString();
            label.setText(accumulated);
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
        finished = true;
        if (shown > 0 || accumulated.size() != answerLength(bytes))
            loop.quit();
    });
    loop.exec();
    reply->deleteLater();
    if (accumulated.size() != answerLength(bytes) || shown == 0)
        qFatal("the answer was not read and painted whole");
    return shown;
}

struct PopupTimes {
    // Until the translation's label has painted the whole answer, as the floor's label does.
    double shown = 0;
    // Until the translation has ended, its bookkeeping (recent languages and translations, the
    // lookups it starts) included.
    double ended = 0;
};

// The popup as the application object builds it, shown, translating until its stream has ended.
PopupTimes translateInPopup(const QString &baseAddress, const QTemporaryDir &folder, qsizetype bytes)
{
    const QString info = folder.filePath(QStringLiteral("Info.json"));
    QFile file(info);
    const QJsonObject deployment{{QStringLiteral("gatewayBaseAddress"), baseAddress},
                                 {QStringLiteral("dictionaryBaseAddress"), baseAddress}};
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(QJsonObject{{QStringLiteral("deployment"), deployment}}).toJson()) < 0)
        qFatal("cannot write Info.json");
    file.close();
    qputenv("QUILLBOX_INFO", QFile::encodeName(info));
    InfoDictionary::reload();
    bench::SignedInAuth auth;
    CloudAuth::setShared(&auth);

    RecentLanguageStore store(folder.filePath(QStringLiteral("RecentLanguages.sqlite")));
    AppState state;
    auto *view
        = new Mac_MainView({.appState = &state, .modelContext = &store, .openWindow = {}, .speechSynthesizer = {}});
    Mac_MenuBarPopupWindow window(view);
    view->viewModel().setModelContext(&store);
    window.show();
    Mac_MainViewModel &viewModel = view->viewModel();
    TranslatedText text = viewModel.translatedText();
    text.source.setText(QStringLiteral("A long text."));
    text.source.setLanguageCode(QStringLiteral("en"));
    text.target.setLanguageCode(QStringLiteral("de"));
    viewModel.setTranslatedText(text);

    // The first translation loads what any translation uses (the keychain, fonts, the stores); the
    // second is the one timed.
    const auto translate = [&viewModel, view, bytes] {
        QElapsedTimer clock;
        clock.start();
        PopupTimes times;
        QEventLoop loop;
        // Armed once the translation has started: until then the label may still hold the last answer.
        std::optional<PaintOfLength> watch;
        // The bookkeeping after the end closes with the look-up of whether the pair is saved.
        const QMetaObject::Connection finished
            = QObject::connect(&viewModel, &Mac_MainViewModel::isWordExistsChanged, &loop, [&] {
                  if (viewModel.isTranslateInProgress() || times.ended > 0)
                      return;
                  times.ended = milliseconds(clock);
                  if (times.shown > 0)
                      loop.quit();
              });
        const QMetaObject::Connection failed
            = QObject::connect(&viewModel, &Mac_MainViewModel::translateErrorChanged, &loop, [&] {
                  if (!viewModel.translateError().isEmpty())
                      loop.quit();
              });
        viewModel.translate(QStringLiteral("Friendly"));
        if (!viewModel.isTranslateInProgress())
            qFatal("the translation did not start");
        watch.emplace(view->resultsSection()->translationLabel(), answerLength(bytes), [&] {
            times.shown = milliseconds(clock);
            if (times.ended > 0)
                loop.quit();
        });
        QTimer::singleShot(giveUp, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(finished);
        QObject::disconnect(failed);
        if (!viewModel.translateError().isEmpty() || times.shown == 0 || times.ended == 0)
            qFatal("the translation failed: %s", qPrintable(viewModel.translateError()));
        return times;
    };
    translate();
    const PopupTimes times = translate();
    CloudAuth::setShared(nullptr);
    return times;
}

// One run in this process: prints "<milliseconds> <peak kilobytes> <milliseconds to the end>".
int runOnce(int argc, char **argv, const QByteArray &mode, qsizetype bytes)
{
    // A home of its own: the popup's stores and keychain file start empty.
    QTemporaryDir folder;
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(name, QFile::encodeName(folder.path()));
    QApplication app(argc, argv);
    bench::EventServer server(events(bytes));
    PopupTimes times;
    if (mode == "floor") {
        // Like the popup's, the timed read is the second: the first opens what any read needs.
        readIntoLabel(server.baseAddress(), bytes);
        times.shown = times.ended = readIntoLabel(server.baseAddress(), bytes);
    } else {
        times = translateInPopup(server.baseAddress(), folder, bytes);
    }
    std::printf("%.3f %lld %.3f\n", times.shown, static_cast<long long>(peakKilobytes()), times.ended);
    return 0;
}

struct Figures {
    double milliseconds = 0;
    double megabytes = 0;
    double endMilliseconds = 0;
};

Figures runChild(const QString &program, const QString &mode, qsizetype bytes)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {mode, QString::number(bytes)});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        qFatal("the %s run failed", qPrintable(mode));
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 3)
        qFatal("the %s run printed no figures", qPrintable(mode));
    return {fields.at(0).toDouble(), fields.at(1).toDouble() / 1024.0, fields.at(2).toDouble()};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && (QByteArray(argv[1]) == "floor" || QByteArray(argv[1]) == "popup"))
        return runOnce(argc, argv, argv[1], QByteArray(argv[2]).toLongLong());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QList<qsizetype> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(QByteArray(argv[i]).toLongLong());
    if (sizes.isEmpty())
        sizes = {1'000, 10'000, 100'000};
    const QString program = QString::fromLocal8Bit(argv[0]);
    for (const qsizetype bytes : sizes) {
        std::vector<double> floorTimes, popupTimes, popupEnds, floorPeaks, popupPeaks;
        for (int run = 0; run < 5; ++run) {
            const Figures floor = runChild(program, QStringLiteral("floor"), bytes);
            const Figures popup = runChild(program, QStringLiteral("popup"), bytes);
            floorTimes.push_back(floor.milliseconds);
            floorPeaks.push_back(floor.megabytes);
            popupTimes.push_back(popup.milliseconds);
            popupEnds.push_back(popup.endMilliseconds);
            popupPeaks.push_back(popup.megabytes);
        }
        const double floorTime = bench::median(floorTimes);
        const double popupTime = bench::median(popupTimes);
        std::printf("%lld bytes in %zu-byte deltas: label floor %.1f ms, %.0f MB peak; popup %.1f ms to the whole "
                    "answer painted (%.1f ms to the translation's end), %.0f MB peak; time %.2fx the floor (medians "
                    "of 5)\n",
                    static_cast<long long>(bytes), sizeof(delta) - 1, floorTime, bench::median(floorPeaks), popupTime,
                    bench::median(popupEnds), bench::median(popupPeaks), floorTime > 0 ? popupTime / floorTime : 0.0);
    }
    return 0;
}
