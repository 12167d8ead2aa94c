/*
 * Grabs an area of the primary screen and writes pictures as PNG files into a checker folder, with
 * the compositor's state in the file name so that runs with and without one do not overwrite each
 * other.
 */
#include "checker/ui/CheckerScreenshots.h"

#include "Quillbox/platform/display/DesktopCompositor.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace quillbox::test {

QImage screenArea(const QRect &area)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

void saveCheckerShot(const QImage &image, const QString &name)
{
    const QString folder = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/checker");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString compositor
        = DesktopCompositor::isCompositing() ? QStringLiteral("compositor") : QStringLiteral("no-compositor");
    EXPECT_TRUE(image.save(QStringLiteral("%1/%2-%3.png").arg(folder, name, compositor)));
}

} // namespace quillbox::test
