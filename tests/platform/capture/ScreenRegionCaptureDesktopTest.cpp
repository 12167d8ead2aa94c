// The capture on a real X screen: xdotool drags over a window of known colours.
#include "Quillbox/platform/capture/RegionPickerWindow.h"
#include "Quillbox/platform/capture/ScreenRegionCapture.h"
#include "support/SpinUntil.h"

#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using namespace std::chrono_literals;

// Four quadrants of plain colours, unmanaged so it sits exactly where it is put.
class Quadrants : public QWidget
{
public:
    Quadrants()
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint)
    {
        // The window covers 200 to 400 on both axes and the colours meet at 300, 300. The sampled
        // points and the xdotool coordinates below depend on these numbers.
        setGeometry(200, 200, 200, 200);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(0, 0, 100, 100, Qt::red);
        painter.fillRect(100, 0, 100, 100, Qt::green);
        painter.fillRect(0, 100, 100, 100, Qt::blue);
        painter.fillRect(100, 100, 100, 100, Qt::yellow);
    }
};

class ScreenRegionCaptureDesktopTest : public testing::Test
{
protected:
    // The known clipboard text lets the tests prove that a capture leaves the clipboard alone.
    // show() does not wait for the window to be painted; capture() does that.
    ScreenRegionCaptureDesktopTest()
    {
        QApplication::clipboard()->setText(QStringLiteral("the user's earlier text"));
        quadrants.show();
    }

    // Starts a capture, waits for its picker, lets xdotool act on it and returns what the capture gave.
    QByteArray capture(const QStringList &xdotool)
    {
        // The screen must show the quadrants before it is frozen.
        EXPECT_TRUE(test::spinUntil(
            [&] {
                // Window 0 stands for the whole screen. The two points lie in opposite quadrants,
                // and they match the window's geometry as long as the screen has a device pixel
                // ratio of 1.
                const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
                return screen.pixelColor(250, 250) == QColor(Qt::red)
                    && screen.pixelColor(350, 350) == QColor(Qt::yellow);
            },
            30s));
        // Stays unset until the capture has ended, which keeps a pending capture apart from a
        // cancelled one, whose result is an empty array.
        std::optional<QByteArray> png;
        // The coroutine reaches its captures through the lambda object, so the lambda is kept in a
        // local that outlives the task.
        auto run = [&]() -> QCoro::Task<> { png = co_await ScreenRegionCapture::captureScreenRegion(); };
        auto task = run();
        EXPECT_TRUE(test::spinUntil(
            [] {
                // Visibility is not enough: until the picker holds the keyboard grab, a key sent
                // by xdotool could go to another window.
                for (QWidget *window : QApplication::topLevelWidgets())
                    if (qobject_cast<RegionPickerWindow *>(window) && window->isVisible()
                        && QWidget::keyboardGrabber() == window)
                        return true;
                return false;
            },
            30s));
        QProcess process;
        // The picker runs in this same process, so xdotool is started without blocking and the
        // event loop keeps handling the input it sends.
        process.start(QStringLiteral("xdotool"), xdotool);
        EXPECT_TRUE(test::spinUntil([&] { return png.has_value(); }, 30s));
        // The capture can end before xdotool exits, and the exit code means something only after
        // that.
        EXPECT_TRUE(test::spinUntil([&] { return process.state() == QProcess::NotRunning; }, 30s));
        EXPECT_EQ(process.exitCode(), 0);
        return png.value_or(QByteArray());
    }

    Quadrants quadrants;
};

TEST_F(ScreenRegionCaptureDesktopTest, ADraggedRegionComesBackAsPngWithTheScreensContent)
{
    // The drag runs from 250, 250 by way of 300, 300 to 350, 330, which gives a region of 100 x
    // 80.
    const QByteArray png
        = capture({QStringLiteral("mousemove"), QStringLiteral("250"), QStringLiteral("250"),
                   QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("300"),
                   QStringLiteral("300"), QStringLiteral("mousemove"), QStringLiteral("350"), QStringLiteral("330"),
                   QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(png.startsWith("\x89PNG"));
    const QImage region = QImage::fromData(png, "PNG");
    ASSERT_EQ(region.size(), QSize(100, 80));
    // Pixel 10, 10 of the region is screen point 260, 260 in the red quadrant, and 90, 70 is 340,
    // 320 in the yellow one.
    EXPECT_EQ(region.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(region.pixelColor(90, 10), QColor(Qt::green));
    EXPECT_EQ(region.pixelColor(10, 70), QColor(Qt::blue));
    EXPECT_EQ(region.pixelColor(90, 70), QColor(Qt::yellow));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("the user's earlier text"));
}

TEST_F(ScreenRegionCaptureDesktopTest, EscapeOrAClickHandsOverNothing)
{
    const QStringList cancels[] = {
        {QStringLiteral("key"), QStringLiteral("Escape")},
        {QStringLiteral("mousemove"), QStringLiteral("250"), QStringLiteral("250"), QStringLiteral("click"),
         QStringLiteral("1")},
    };
    for (const QStringList &cancel : cancels) {
        SCOPED_TRACE(cancel.join(u' ').toStdString());
        // Both cancels run in one fixture, so the second also shows that a new picker opens after
        // a cancelled one.
        EXPECT_TRUE(capture(cancel).isEmpty());
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("the user's earlier text"));
    }
}

} // namespace
} // namespace quillbox
