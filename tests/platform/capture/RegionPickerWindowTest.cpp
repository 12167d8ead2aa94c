/*
 * Exercises the region picker by direct calls and synthetic input, without a real desktop
 * session's mouse or keyboard. The static crop is checked on a painted still, the gestures are
 * judged by the finished signal they cause, and the look of the window is judged by rendering it
 * into images. In the gesture cases the picker lives on the heap and deletes itself, while the
 * rendering case keeps it on the stack and has to switch that deletion off.
 */
#include "Quillbox/platform/capture/RegionPickerWindow.h"

#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

// A still of a 200 x 100 logical screen: red on the left half, blue on the right, at the given pixel ratio.
QPixmap still(qreal ratio)
{
    // The pixmap is allocated in device pixels, 400 x 200 at ratio 2. Setting the ratio before
    // painting lets the painter work in logical units, so the same two rectangles fill it at
    // either ratio.
    QPixmap pixmap(QSize(200, 100) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    QPainter painter(&pixmap);
    painter.fillRect(QRect(0, 0, 100, 100), Qt::red);
    painter.fillRect(QRect(100, 0, 100, 100), Qt::blue);
    return pixmap;
}

// The outer optional is empty unless the signal came exactly once. The inner one is what the
// signal carried: an image for a region, or nothing for a cancelled pick.
std::optional<std::optional<QImage>> outcome(const QSignalSpy &spy)
{
    if (spy.count() != 1)
        return std::nullopt;
    return spy.at(0).at(0).value<std::optional<QImage>>();
}

TEST(RegionPickerWindowTest, TheCropIsInTheStillsOwnPixels)
{
    struct Case {
        qreal ratio;
        // The selection is in logical units, the expected size in device pixels.
        QRect selection;
        QSize size;
    };
    // In the last case 10 x 10 logical units remain between 190, 90 and the corner at 200, 100,
    // which makes 20 x 20 pixels at ratio 2.
    const Case cases[] = {
        {1, {90, 10, 20, 30}, {20, 30}},
        {2, {90, 10, 20, 30}, {40, 60}},
        // Past the edge, only what is on the screen.
        {2, {190, 90, 40, 40}, {20, 20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.ratio);
        const QImage region = RegionPickerWindow::crop(still(c.ratio), c.selection);
        EXPECT_EQ(region.size(), c.size);
        EXPECT_EQ(region.devicePixelRatio(), 1);
    }
    // The selection starts at logical x 90 and the colours meet at 100. That is 10 units in, or 20
    // pixels at ratio 2, so pixel 19 is the last red one and pixel 20 the first blue one.
    const QImage across = RegionPickerWindow::crop(still(2), {90, 10, 20, 30});
    EXPECT_EQ(across.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(across.pixelColor(19, 0), QColor(Qt::red));
    EXPECT_EQ(across.pixelColor(20, 0), QColor(Qt::blue));
}

TEST(RegionPickerWindowTest, ADragChoosesARegionAndAnythingElseCancels)
{
    struct Case {
        const char *name;
        std::function<void(QWidget &)> act;
        std::optional<QSize> region;
    };
    const Case cases[] = {
        {"drag",
         [](QWidget &picker) {
             QTest::mousePress(&picker, Qt::LeftButton, {}, {80, 20});
             QTest::mouseMove(&picker, {100, 40});
             QTest::mouseRelease(&picker, Qt::LeftButton, {}, {130, 70});
         },
         QSize(50, 50)},
        {"drag up and left",
         [](QWidget &picker) {
             // No move is sent in between, so the release position alone has to fix the second
             // corner, and the swapped corners must still give 50 x 50.
             QTest::mousePress(&picker, Qt::LeftButton, {}, {130, 70});
             QTest::mouseRelease(&picker, Qt::LeftButton, {}, {80, 20});
         },
         QSize(50, 50)},
        {"click",
         [](QWidget &picker) {
             QTest::mouseClick(&picker, Qt::LeftButton, {}, {80, 20});
         },
         std::nullopt},
        {"tiny drag",
         [](QWidget &picker) {
             // The drag is 40 units tall but 2 wide, so one short side is enough to cancel.
             QTest::mousePress(&picker, Qt::LeftButton, {}, {80, 20});
             QTest::mouseRelease(&picker, Qt::LeftButton, {}, {82, 60});
         },
         std::nullopt},
        {"escape", [](QWidget &picker) { QTest::keyClick(&picker, Qt::Key_Escape); }, std::nullopt},
        {"right button",
         [](QWidget &picker) {
             QTest::mouseClick(&picker, Qt::RightButton, {}, {80, 20});
         },
         std::nullopt},
        {"closed", [](QWidget &picker) { picker.close(); }, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The picker must be on the heap because it deletes itself once it has finished; the
        // QPointer turns null when that happens.
        auto *picker = new RegionPickerWindow(still(1), QRect(0, 0, 200, 100));
        const QPointer<RegionPickerWindow> alive = picker;
        QSignalSpy spy(picker, &RegionPickerWindow::finished);
        picker->show();
        c.act(*picker);
        // The deferred deletion waits for an event loop this test does not return to, so it is
        // delivered by hand. The spy keeps its recorded arguments after the sender is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto result = outcome(spy);
        ASSERT_TRUE(result.has_value()) << spy.count();
        EXPECT_EQ(result->has_value(), c.region.has_value());
        if (c.region && *result) {
            EXPECT_EQ((*result)->size(), *c.region);
        }
        // It ends once and goes away.
        EXPECT_TRUE(alive.isNull());
    }
}

// The picker before and during a drag, at pixel ratios 1 and 2.
TEST(RegionPickerWindowTest, Screenshots)
{
    const QString folder = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/popup");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap screen(QSize(480, 300) * ratio);
        screen.setDevicePixelRatio(ratio);
        screen.fill(QColor(236, 239, 244));
        {
            // The inner scope ends the painter before the pixmap is handed to the picker.
            QPainter painter(&screen);
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 16));
            painter.drawText(QRect(40, 60, 400, 40), QStringLiteral("Bonjour tout le monde"));
            painter.drawText(QRect(40, 110, 400, 40), QStringLiteral("Guten Morgen"));
        }
        RegionPickerWindow picker(screen, QRect(0, 0, 480, 300));
        // Deleting on close would call delete on a stack object.
        picker.setAttribute(Qt::WA_DeleteOnClose, false);
        // Before the drag: the whole still under the veil, the hint at the top.
        QImage waiting(QSize(480, 300) * ratio, QImage::Format_ARGB32);
        waiting.setDevicePixelRatio(ratio);
        picker.render(&waiting);
        EXPECT_TRUE(waiting.save(QStringLiteral("%1/capture-picker-%2x.png").arg(folder).arg(int(ratio))));
        // The lightness of the bare background is 240, the mean of its largest and smallest
        // channel, so the veil has to bring it below 200.
        EXPECT_LT(waiting.pixelColor(QPoint(200, 140) * ratio).lightness(), QColor(236, 239, 244).lightness() - 40);
        EXPECT_LT(waiting.pixelColor(QPoint(240, 26) * ratio).lightness(), 60);
        // The button is not released, so the second picture shows the drag still in progress.
        QTest::mousePress(&picker, Qt::LeftButton, {}, {30, 50});
        QTest::mouseMove(&picker, {300, 160});
        QImage image(QSize(480, 300) * ratio, QImage::Format_ARGB32);
        image.setDevicePixelRatio(ratio);
        picker.render(&image);
        EXPECT_TRUE(image.save(QStringLiteral("%1/capture-picker-drag-%2x.png").arg(folder).arg(int(ratio))));
        // The dragged rectangle shows the screen as it is, the rest lies under the veil, and the hint is on its
        // dark label, which leaves the top for the bottom while the selection reaches under it.
        const auto pixel = [&](int x, int y) { return image.pixelColor(QPoint(x, y) * ratio); };
        EXPECT_EQ(pixel(200, 140), QColor(236, 239, 244));
        EXPECT_EQ(pixel(200, 52), QColor(236, 239, 244));
        EXPECT_LT(pixel(400, 230).lightness(), QColor(236, 239, 244).lightness() - 40);
        // The label now sits 26 units above the bottom edge (300 - 274), mirroring its earlier
        // place 26 units below the top.
        EXPECT_LT(pixel(240, 274).lightness(), 60);
        EXPECT_GT(pixel(240, 26).lightness(), 60);
        EXPECT_EQ(picker.cursor().shape(), Qt::CrossCursor);
        EXPECT_EQ(picker.accessibleDescription(), RegionPickerWindow::hint());
    }
}

} // namespace
} // namespace quillbox
