#include "settings/SettingsScreenshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace quillbox::test {

QString schemeName(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

void saveSettingsScreenshot(QWidget &widget, const QString &name, ColorScheme scheme)
{
    const QString folder = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/settings");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Layouts catch up with the last changes first, nested ones one level per round.
    for (int round = 0; round < 5; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QImage image = widget.grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(
        image.save(folder + QLatin1Char('/') + name + QLatin1Char('-') + schemeName(scheme) + QStringLiteral(".png")));
}

} // namespace quillbox::test
