#include "settings/SettingsScreenshot.h"

#include "Quillbox/settings/SettingsRowText.h"
#include "support/DrawnText.h"
#include "tests/translator/ui/PopupTesting.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace quillbox::test {

namespace {

// Layouts catch up with the last changes first, nested ones one level per round.
QImage drawn(QWidget &widget)
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return widget.grab().toImage();
}

// A settings row paints its title and subtitle itself.
QString rowText(const QWidget &widget)
{
    const auto *text = qobject_cast<const SettingsRowText *>(&widget);
    return text ? text->title() + QLatin1Char('\n') + text->subtitle() : QString();
}

} // namespace

QString schemeName(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

void saveSettingsScreenshot(QWidget &widget, const QString &name, ColorScheme scheme)
{
    const QString folder = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/settings");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QImage image = drawn(widget);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(
        image.save(folder + QLatin1Char('/') + name + QLatin1Char('-') + schemeName(scheme) + QStringLiteral(".png")));
    // Every text, the rows' own included, whole inside its frame.
    EXPECT_TRUE(textsDrawnWhole(widget, image, {}, {}, rowText)) << name.toStdString();
    // The same widget switched to the other scheme differs over most of the picture.
    showInScheme(&widget, scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark);
    const QImage other = drawn(widget);
    showInScheme(&widget, scheme);
    drawn(widget);
    ASSERT_EQ(other.size(), image.size()) << name.toStdString();
    EXPECT_GT(differingShare(other, image), 0.5) << name.toStdString() << " looks alike in both schemes";
}

} // namespace quillbox::test
