#include "settings/SettingsScreenshot.h"

#include "support/DrawnText.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>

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
    // Where this process drew the other scheme too, the two differ over most of the picture.
    static std::map<QString, QImage> drawn;
    const auto other = drawn.find(name + QLatin1Char('-')
                                  + schemeName(scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark));
    if (other != drawn.end() && other->second.size() == image.size())
        EXPECT_GT(differingShare(other->second, image), 0.5) << name.toStdString() << " looks alike in both schemes";
    drawn[name + QLatin1Char('-') + schemeName(scheme)] = image;
}

} // namespace quillbox::test
