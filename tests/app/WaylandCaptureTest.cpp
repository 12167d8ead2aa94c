// The camera of the program's popup in the Wayland session: the desktop takes the picture through its
// portal (the tests' backend answers for the desktop's picker), and the program reads and translates it.
#include "Quillbox/platform/accessibility/AtspiSession.h"
#include "support/CompositorKeyboard.h"
#include "support/LoopbackGateway.h"
#include "support/ProgramLaunch.h"
#include "support/ProgramOnDesktop.h"
#include "support/SpinUntil.h"
#include "support/TestPortalControl.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using namespace quillbox::test;
using namespace std::chrono_literals;
namespace portal = test::TestPortalControl;

const QString started = QStringLiteral("BX: [AppDelegate] - INFO: Quillbox started");
const QByteArray imagePath = "/v1/translate-from-image";

TEST(WaylandCaptureTest, TheDesktopsPictureIsReadAndTranslated)
{
    if (!qEnvironmentVariableIsSet("QUILLBOX_TEST_PORTAL"))
        GTEST_SKIP() << "needs the Wayland session's portal backend";
    ASSERT_TRUE(AtspiSession::ensure());
    CompositorKeyboard keyboard;
    ASSERT_TRUE(keyboard.isReady()) << keyboard.error().toStdString();
    ASSERT_TRUE(portal::reset());
    LoopbackGateway gateway;
    gateway.installAsGateway();
    gateway.on(imagePath).respond(200, R"({"translations":[]})");

    // What the user picked with the desktop's own picker: dark text on a light ground.
    QTemporaryDir folder;
    const QString picked = folder.filePath(QStringLiteral("Screenshot.png"));
    QImage picture(900, 160, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setPen(Qt::black);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 36));
        painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Morning coffee"));
    }
    ASSERT_TRUE(picture.save(picked));
    ASSERT_TRUE(portal::setScreenshotResult(picked));

    ProgramLaunch program(QStringLiteral(QUILLBOX_PROGRAM), {});
    ASSERT_TRUE(program.waitForOutput(started)) << program.output().toStdString();
    const qint64 pid = program.processId();
    // A launch without links opens the popup.
    ProgramLaunch second(QStringLiteral(QUILLBOX_PROGRAM), {});
    EXPECT_EQ(second.exitCode(), std::optional(0));
    ASSERT_TRUE(spinUntil([&] { return popupIsMapped(pid); }, 30s)) << program.output().toStdString();
    ASSERT_TRUE(clickUntil(pid, QStringLiteral("Translate a region of the screen"), [&] {
        return !portal::screenshotRequests().isEmpty();
    })) << program.output().toStdString();
    EXPECT_TRUE(portal::screenshotRequests().first().value(QStringLiteral("interactive")).toBool());

    // The picture is read, its lines go to the gateway, and the image window shows it.
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const LoopbackGateway::RecordedRequest &request : gateway.requests())
                if (request.path == imagePath)
                    return true;
            return !program.isRunning();
        },
        120s));
    ASSERT_TRUE(program.isRunning()) << program.output().toStdString();
    QByteArray body;
    for (const LoopbackGateway::RecordedRequest &request : gateway.requests())
        if (request.path == imagePath)
            body = request.body;
    EXPECT_TRUE(body.contains("coffee")) << body.toStdString();
    EXPECT_TRUE(spinUntil([&] { return elementNamed(pid, QStringLiteral("Image Translation")).has_value(); }, 30s));
}

} // namespace
} // namespace quillbox
