// Another program that owns the clipboard and writes each type asked of it to its output, a line
// "asked <type>" each, after a line "ready" once it owns the clipboard.
//   quillbox_fixture_clipboard_owner marked|image
// "marked": a password manager's secret (text, its mark and an image); "image": a caption and an
// image of 8 MB, which the toolkit hands over in increments.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include <cstdio>

namespace {

class LoggingMimeData : public QMimeData
{
protected:
    QVariant retrieveData(const QString &type, QMetaType preferredType) const override
    {
        std::printf("asked %s\n", qPrintable(type));
        std::fflush(stdout);
        return QMimeData::retrieveData(type, preferredType);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const bool marked = QGuiApplication::arguments().value(1) == QLatin1String("marked");
    auto *data = new LoggingMimeData;
    data->setData(QStringLiteral("text/plain"), marked ? "hunter2" : "a picture");
    if (marked)
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    data->setData(QStringLiteral("image/png"), QByteArray(8 * 1024 * 1024, 'q'));
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    // Once the event loop runs, the claim has reached the display.
    QTimer::singleShot(0, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return QGuiApplication::exec();
}
