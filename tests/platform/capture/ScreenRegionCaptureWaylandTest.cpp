// The capture in a Wayland session: the desktop takes the picture through its portal (the tests' backend
// stands in for the desktop's picker), and the program hands that picture on.
#include "Quillbox/platform/capture/ScreenRegionCapture.h"
#include "support/SpinUntil.h"
#include "support/TestPortalControl.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using namespace std::chrono_literals;

QByteArray capture()
{
    std::optional<QByteArray> png;
    auto run = [&]() -> QCoro::Task<> { png = co_await ScreenRegionCapture::captureScreenRegion(); };
    auto task = run();
    EXPECT_TRUE(test::spinUntil([&] { return png.has_value(); }, 30s));
    return png.value_or(QByteArray());
}

class ScreenRegionCaptureWaylandTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("QUILLBOX_TEST_PORTAL"))
            GTEST_SKIP() << "started without the tests' portal backend";
        ASSERT_TRUE(test::TestPortalControl::reset());
    }
    void TearDown() override { test::TestPortalControl::reset(); }
};

TEST_F(ScreenRegionCaptureWaylandTest, TheDesktopsPictureIsTheCapture)
{
    // What the user picked in the desktop's own picker, a picture Xwayland could not have grabbed.
    QTemporaryDir folder;
    const QString picked = folder.filePath(QStringLiteral("Screenshot from the desktop.png"));
    QImage picture(120, 50, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (int x = 60; x < 120; ++x)
        for (int y = 0; y < 50; ++y)
            picture.setPixelColor(x, y, Qt::yellow);
    ASSERT_TRUE(picture.save(picked));
    ASSERT_TRUE(test::TestPortalControl::setScreenshotResult(picked));

    const QByteArray png = capture();
    ASSERT_TRUE(png.startsWith("\x89PNG"));
    const QImage region = QImage::fromData(png, "PNG");
    ASSERT_EQ(region.size(), QSize(120, 50));
    EXPECT_EQ(region.pixelColor(10, 10), QColor(Qt::darkCyan));
    EXPECT_EQ(region.pixelColor(100, 40), QColor(Qt::yellow));
    const QList<QVariantMap> requests = test::TestPortalControl::screenshotRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests.first().value(QStringLiteral("interactive")).toBool()) << "the desktop's own picker";
}

TEST_F(ScreenRegionCaptureWaylandTest, ACancelledOrRefusedPictureIsACancelledCapture)
{
    for (const QString &answer : {QStringLiteral("cancel"), QStringLiteral("refuse")}) {
        SCOPED_TRACE(answer.toStdString());
        ASSERT_TRUE(test::TestPortalControl::setScreenshotResult(answer));
        EXPECT_TRUE(capture().isEmpty());
    }
    EXPECT_EQ(test::TestPortalControl::screenshotRequests().size(), 2) << "no screen frozen in the portal's stead";
}

} // namespace
} // namespace quillbox
