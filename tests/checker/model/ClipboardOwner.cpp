// Another program that owns the clipboard and writes each type asked of it to its output, a line
// "asked <type>" each, after a line "ready" once it owns the clipboard.
//   quillbox_fixture_clipboard_owner marked|refused|swaps|image
// "marked": a password manager's secret (text, its mark and an image); "refused": the same, its mark
// listed but handed over empty to every reader; "swaps": words of no secret in two types, which, once the first
// type is asked, it replaces with a password manager's secret; "image": a caption and an image of
// 8 MB, which the toolkit hands over in increments.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <utility>

namespace {

const QString markType = QStringLiteral("x-kde-passwordManagerHint");

class LoggingMimeData : public QMimeData
{
public:
    // A type listed but not handed over: the toolkit answers a request for it with no data.
    QString refused;
    // Runs once, on the event loop's next turn after the first type was handed over.
    std::function<void()> afterFirstRead;

    bool hasFormat(const QString &type) const override { return type != refused && QMimeData::hasFormat(type); }

protected:
    QVariant retrieveData(const QString &type, QMetaType preferredType) const override
    {
        std::printf("asked %s\n", qPrintable(type));
        std::fflush(stdout);
        if (afterFirstRead)
            QTimer::singleShot(0, std::exchange(const_cast<LoggingMimeData *>(this)->afterFirstRead, nullptr));
        return QMimeData::retrieveData(type, preferredType);
    }
};

LoggingMimeData *secret()
{
    auto *data = new LoggingMimeData;
    data->setData(QStringLiteral("text/plain"), "hunter2");
    data->setData(markType, "secret");
    return data;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QString mode = QGuiApplication::arguments().value(1);
    LoggingMimeData *data = nullptr;
    if (mode == QLatin1String("swaps")) {
        data = new LoggingMimeData;
        data->setData(QStringLiteral("application/x-quillbox-first"), "no secret");
        data->setData(QStringLiteral("text/plain"), "public words");
        data->afterFirstRead = [] { QGuiApplication::clipboard()->setMimeData(secret(), QClipboard::Clipboard); };
    } else if (mode == QLatin1String("marked") || mode == QLatin1String("refused")) {
        data = secret();
        data->setData(QStringLiteral("image/png"), QByteArray(8 * 1024 * 1024, 'q'));
        if (mode == QLatin1String("refused"))
            data->refused = markType;
    } else {
        data = new LoggingMimeData;
        data->setData(QStringLiteral("text/plain"), "a picture");
        data->setData(QStringLiteral("image/png"), QByteArray(8 * 1024 * 1024, 'q'));
    }
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    // Once the event loop runs, the claim has reached the display.
    QTimer::singleShot(0, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return QGuiApplication::exec();
}
