#include "Quillbox/platform/capture/ScreenRegionCapture.h"

#include "Quillbox/platform/capture/RegionPickerWindow.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QScreen>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(captureLog, "Quillbox.Capture")

} // namespace

QCoro::Task<QByteArray> ScreenRegionCapture::captureRegion()
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QPixmap still = screen ? screen->grabWindow(0) : QPixmap();
    if (still.isNull()) {
        qCWarning(captureLog) << "The screen could not be grabbed";
        co_return QByteArray();
    }
    QPointer<RegionPickerWindow> picker = new RegionPickerWindow(std::move(still), screen->geometry());
    picker->show();
    const std::optional<QImage> region = co_await qCoro(picker.data(), &RegionPickerWindow::finished);
    QByteArray png;
    if (region && !region->isNull()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!region->save(&buffer, "PNG"))
            png.clear();
    }
    co_return png;
}

} // namespace quillbox
