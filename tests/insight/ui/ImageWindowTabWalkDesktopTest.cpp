/*
 * Checks that the Tab key visits the image window's controls in their visual order. The two tests
 * work as a pair across two processes: the desktop test starts a second copy of the binary that
 * runs the fixture test, which fills the window and then serves it, while the first process walks
 * it from outside by process id. The fixture test therefore has to reach its serving call before
 * there is anything to walk.
 */
#include "Quillbox/insight/ui/Mac_ImageTranslateView.h"
#include "Quillbox/shell/AppState.h"
#include "support/RenderedText.h"
#include "support/SpinUntil.h"
#include "support/TabWalk.h"
#include "support/WindowHost.h"
#include "tests/core/GatewayTesting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using namespace std::chrono_literals;
using test::AccessibleControl;
using test::TabWalk;
using test::WindowHost;

class ImageWindowTabWalkHost : public test::GatewayTest
{
};

// The window the walk below goes through, shown only in the walk's own copy of this binary: two
// recognised lines, translated.
TEST_F(ImageWindowTabWalkHost, TwoTranslatedLines)
{
    if (!WindowHost::isHost())
        GTEST_SKIP() << "shown only for the Tab walk, in a process of its own";
    const QJsonArray translations{QJsonObject{{QStringLiteral("original"), QStringLiteral("Open the settings")},
                                              {QStringLiteral("translated"), QStringLiteral("Einstellungen öffnen")}},
                                  QJsonObject{{QStringLiteral("original"), QStringLiteral("Close the window")},
                                              {QStringLiteral("translated"), QStringLiteral("Fenster schließen")}}};
    // The "original" texts repeat the two lines drawn into the picture below, in the same order.
    gateway.on("/v1/translate-from-image")
        .respond(200, QJsonDocument(QJsonObject{{QStringLiteral("translations"), translations}}).toJson());
    AppState appState;
    appState.setToLanguageForImageText(QStringLiteral("de"));
    Mac_ImageTranslateView view(appState);
    view.resize(Mac_ImageTranslateView::minimumWidth, Mac_ImageTranslateView::minimumHeight);
    view.show();
    view.setImage(test::renderedText(
        {720, 230}, {{QStringLiteral("Open the settings"), {40, 85}}, {QStringLiteral("Close the window"), {40, 170}}},
        36, QColor(246, 247, 250)));
    ASSERT_TRUE(test::spinUntil([&] { return !view.inProgress(); }, 90s));
    // A wrong count ends the test before it serves, so the walk doesn't run over a half-filled
    // window.
    ASSERT_EQ(view.rectangles().size(), 2);
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // Last, because the view and its state are locals and live just as long as this call runs.
    WindowHost::serve();
}

TEST(ImageWindowTabWalkDesktopTest, TabReachesTheToolbarAndTheRecognisedLinesAndEachHasANameToSpeak)
{
    // Suite and test name of the window's test above; renaming either means changing this string
    // too.
    WindowHost host(QStringLiteral("ImageWindowTabWalkHost.TwoTranslatedLines"));
    ASSERT_TRUE(host.start());
    const TabWalk walk = TabWalk::walk(host.pid(), AccessibleControl(QStringLiteral("Image Translation")));
    EXPECT_TRUE(walk.isClean()) << walk.report().toStdString();

    // The toolbar from left to right, then the picture's lines, heard as they are shown.
    const QList<AccessibleControl> order{
        {QStringLiteral("push button"), QStringLiteral("Zoom In")},
        {QStringLiteral("push button"), QStringLiteral("Translated")},
        {QStringLiteral("push button"), QStringLiteral("Original")},
        {QStringLiteral("push button"), QStringLiteral("Zoom Out")},
        {QStringLiteral("list item"), QStringLiteral("Einstellungen öffnen")},
    };
    // An empty result means the order was kept. The list names the first recognised line by its
    // translation, not by the English drawn in the picture.
    EXPECT_EQ(walk.outOfOrder(order).toStdString(), "") << walk.report().toStdString();
}

} // namespace
} // namespace quillbox
