// The status glyph's bar: its colour for each status, the pulse of the checking state, and how each
// state looks beside a field.
#include "Quillbox/checker/ui/Mac_StatusLineView.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"
#include "support/SpinUntil.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

// Reads the opacity twice, before and after showing the view. A checking view starts at its dim
// value and has to brighten once shown, while the others stay fully opaque throughout.
TEST(StatusLineViewTest, EachStatusHasItsColourAndOnlyCheckingPulses)
{
    struct Case {
        const char *name;
        Mac_CheckerStatus status;
        QColor light;
        qreal opacityAtStart;
    };
    const Case cases[] = {
        {"issues", Mac_CheckerStatus::issues(3), Palette::danger().light(), 1.0},
        {"checking", Mac_CheckerStatus::checking(), Palette::accent().light(), Mac_StatusLineView::dimOpacity},
        {"clean", Mac_CheckerStatus::clean(), QColor(52, 199, 89), 1.0},
        {"failed", Mac_CheckerStatus::failed(), QColor(142, 142, 147), 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The scheme is passed in, so this check does not depend on the application's current
        // appearance.
        EXPECT_EQ(Mac_StatusLineView::color(c.status, ColorScheme::light), c.light);
        Mac_StatusLineView view(c.status);
        // Read before show(), while the checking view still has its starting opacity.
        EXPECT_EQ(view.opacity(), c.opacityAtStart);
        view.show();
        // The pulse needs time to run, so the test waits for it, up to five seconds, instead of
        // sampling once.
        if (c.status.kind == Mac_CheckerStatus::Kind::Checking)
            EXPECT_TRUE(test::spinUntil([&] { return view.opacity() > 0.5; }, 5s)) << "the pulse brightens";
        else
            EXPECT_EQ(view.opacity(), 1.0);
    }
}

// Some pixel inside the rectangle has the colour, to within antialiasing's rounding.
bool showsColor(const QImage &image, const QRect &rect, const QColor &color)
{
    // QRect's right() and bottom() name the last column and row inside the rectangle, so the loops
    // include both ends.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Each channel may differ by up to 6, and all three must match in the same pixel.
            // Alpha is not compared.
            if (std::abs(pixel.red() - color.red()) <= 6 && std::abs(pixel.green() - color.green()) <= 6
                && std::abs(pixel.blue() - color.blue()) <= 6)
                return true;
        }
    }
    return false;
}

TEST(StatusLineViewTest, Screenshots)
{
    const QString folder = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/checker");
    // mkpath also succeeds when the folder already exists, so repeated runs pass. Without the
    // folder no image could be saved, hence the fatal check.
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Shot {
        const char *name;
        Mac_CheckerStatus status;
    };
    const Shot shots[] = {{"issues", Mac_CheckerStatus::issues(2)},
                          {"checking", Mac_CheckerStatus::checking()},
                          {"clean", Mac_CheckerStatus::clean()},
                          {"failed", Mac_CheckerStatus::failed()}};
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // The forced scheme is shared by the whole application, so it is set before the view is
        // built and drawn.
        Appearance::setForcedColorScheme(scheme);
        for (const Shot &shot : shots) {
            SCOPED_TRACE(shot.name);
            Mac_StatusLineView view(shot.status);
            // A field of another application, the bar just before its text, at twice the scale.
            QImage image(QSize(220, 44) * 2, QImage::Format_ARGB32);
            // With a ratio of 2 the painter works in 220 × 44 logical units over 440 × 88 pixels,
            // so the coordinates below are those of the unscaled field.
            image.setDevicePixelRatio(2);
            const bool dark = scheme == ColorScheme::dark;
            image.fill(dark ? QColor(30, 30, 34) : QColor(236, 238, 242));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(dark ? QColor(70, 70, 78) : QColor(200, 202, 208));
            painter.setBrush(dark ? QColor(44, 44, 50) : Qt::white);
            // The half-unit offsets centre the outline, one unit wide, on whole units: the left
            // edge at 14.5 covers 14 to 15.
            painter.drawRoundedRect(QRectF(14.5, 6.5, 200, 31), 5, 5);
            painter.setPen(dark ? QColor(230, 230, 235) : QColor(30, 30, 30));
            painter.setFont(Fonts::system(13, FontWeight::regular));
            painter.drawText(QRectF(24, 6, 190, 32), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Teh cat sat"));
            // The glyph of a precise anchor at the text start x = 24: its panel at x − 3 − 4 − 1.5.
            view.render(&painter, QPoint(16, 11), QRegion(), QWidget::DrawChildren);
            painter.end();
            const QString name = QStringLiteral("%1/status-%2-%3.png")
                                     .arg(folder, QString::fromUtf8(shot.name),
                                          dark ? QStringLiteral("dark") : QStringLiteral("light"));
            EXPECT_TRUE(image.save(name));
            // The bar shows in the status's colour of the scheme beside the field's text.
            const QRect glyph(QPoint(16, 11) * 2, Mac_StatusLineView::size * 2);
            // The checking bar pulses: it starts dimmed over the field.
            const QColor bar = Mac_StatusLineView::color(shot.status, scheme);
            // Must stay equal to the brush that filled the field above, since the expected colour
            // is blended over it.
            const QColor field = dark ? QColor(44, 44, 50) : QColor(Qt::white);
            // This view is never shown, so a checking bar is still at its starting opacity, the
            // same one it was rendered with.
            const qreal opacity = view.opacity();
            // The bar is mixed with the field channel by channel, as painting it at this opacity
            // does. For the clean bar the opacity is 1, the field's share drops out and the light
            // scheme expects 52, 199, 89 unchanged.
            const QColor expected = QColor::fromRgbF(bar.redF() * opacity + field.redF() * (1 - opacity),
                                                     bar.greenF() * opacity + field.greenF() * (1 - opacity),
                                                     bar.blueF() * opacity + field.blueF() * (1 - opacity));
            // The glyph's rectangle is in device pixels, (16, 11) doubled to (32, 22), because
            // pixelColor takes no account of the device pixel ratio.
            EXPECT_TRUE(showsColor(image, glyph, expected)) << expected.name().toStdString();
        }
    }
    // Lifts the override so that later tests in this process do not inherit the dark scheme. The
    // checks inside the loops are non-fatal, so control reaches this line even after one fails.
    Appearance::setForcedColorScheme(std::nullopt);
}

} // namespace
