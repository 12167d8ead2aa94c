/*
 * Chooses between the desktop's portal and a picker window of our own, and turns the chosen
 * picture into PNG bytes. An empty array stands for every way of ending without a picture.
 */
#include "Quillbox/platform/capture/ScreenRegionCapture.h"

#include "Quillbox/platform/capture/PortalScreenshot.h"
#include "Quillbox/platform/capture/RegionPickerWindow.h"
#include "Quillbox/platform/display/DesktopSession.h"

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

QByteArray pngOf(const QImage &image)
{
    QByteArray png;
    if (image.isNull())
        return png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A failed save may have written some bytes already; clearing them keeps the result either a
    // whole PNG or empty.
    if (!image.save(&buffer, "PNG"))
        png.clear();
    return png;
}

} // namespace

QCoro::Task<QByteArray> ScreenRegionCapture::captureScreenRegion()
{
    // Xwayland shows an X11 client only the X11 windows: in a Wayland session the desktop takes the
    // picture, with its own picker, wherever its portal can.
    if (DesktopSession::isWayland()) {
        PortalScreenshot portal;
        const PortalScreenshot::Result shot = co_await portal.take();
        // Only an unavailable portal falls through to the grab below. A cancelled shot carries a
        // null image, so pngOf() returns empty and the user is not asked twice.
        if (shot.outcome != PortalScreenshot::Outcome::unavailable)
            co_return pngOf(shot.image);
    }
    // No screen is found when the pointer lies outside them all; the primary one is used then.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QPixmap still = screen ? screen->grabWindow(0) : QPixmap();
    if (still.isNull()) {
        qCWarning(captureLog) << "The screen could not be grabbed";
        co_return QByteArray();
    }
    // The window deletes itself on close, so nothing here deletes it.
    QPointer<RegionPickerWindow> picker = new RegionPickerWindow(std::move(still), screen->geometry());
    picker->show();
    const std::optional<QImage> region = co_await qCoro(picker.data(), &RegionPickerWindow::finished);
    co_return region ? pngOf(*region) : QByteArray();
}

} // namespace quillbox
