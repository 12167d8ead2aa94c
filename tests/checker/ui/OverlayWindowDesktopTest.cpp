// The overlay over another window on a real X server: clicks go through, nothing takes focus, and around
// the squiggles the window below shows unchanged.
#include "Quillbox/checker/ui/Mac_OverlayWindow.h"
#include "Quillbox/checker/ui/Mac_SquiggleLayerView.h"
#include "Quillbox/checker/ui/Mac_SuggestionPanel.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/platform/display/DesktopCompositor.h"
#include "support/RunTool.h"
#include "support/SpinUntil.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using namespace std::chrono_literals;
using test::xdotool;

// Both the page's fill and the exact value the screen pixels are compared with. Its green of 250
// also keeps bare paper from passing for the squiggle, which is looked for as red above 200 with
// green below 150.
const QColor paper(250, 250, 245);

// The application being typed in: a line of text, and the presses it gets.
class Page : public QWidget
{
public:
    Page()
    {
        setWindowTitle(QStringLiteral("Page"));
        setGeometry(100, 100, 420, 120);
    }
    // In the page's own coordinates, so they need mapToGlobal() before they are compared with a
    // place on the screen.
    QList<QPoint> presses;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), paper);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
        painter.drawText(QRect(20, 40, 380, 30), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Thiss sentence has a mistake."));
    }
    void mousePressEvent(QMouseEvent *event) override { presses.append(event->position().toPoint()); }
};

// Window id 0 grabs from the screen itself rather than from one widget, so the picture holds
// whatever is stacked there, the overlay included.
QImage screenArea(const QRect &area)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

TEST(OverlayWindowDesktopTest, ClicksPassThroughAndOnlyTheSquigglesCoverTheWindowBelow)
{
    Page page;
    page.show();
    // The page has to be active before the overlay appears; otherwise the checks at the end could
    // not tell whether the overlay took activation from it.
    ASSERT_TRUE(test::spinUntil([&] { return page.isActiveWindow(); }, 30s));
    const QRect pageArea(page.mapToGlobal(QPoint(0, 0)), page.size());
    // An active window may not have painted yet, so this waits for a pixel above the text line to
    // show the paper.
    ASSERT_TRUE(test::spinUntil([&] { return screenArea(pageArea).pixelColor(400, 10) == paper; }, 30s));

    Mac_OverlayWindow overlay;
    // The overlay reaches 50 pixels past the page on each side, so the two have different origins
    // and the word's place must be shifted by the overlay's position.
    overlay.setGeometry(pageArea.adjusted(-50, -50, 50, 50));
    // Under "Thiss", in the overlay's coordinates.
    const QRectF word(QPointF(pageArea.topLeft() - overlay.pos()) + QPointF(20, 45), QSizeF(50, 20));
    overlay.contentView()->setUnderlines({{word, QColor(255, 59, 48)}});
    overlay.orderFront();
    // The word starts at (20, 45) in the page and is 20 high, so the wave is expected from (20,
    // 65) in the page.
    const QPoint waveStart = overlay.mapToGlobal(word.bottomLeft().toPoint());
    ASSERT_TRUE(test::spinUntil(
        [&] {
            // One column, from two pixels above the word's bottom edge to two below, as the stroke
            // need not cross that exact pixel. The loose thresholds accept the underline's (255,
            // 59, 48) even when its edge is blended with the paper.
            const QImage shot = screenArea({waveStart - QPoint(0, 2), QSize(1, 5)});
            for (int y = 0; y < shot.height(); ++y)
                if (shot.pixelColor(0, y).red() > 200 && shot.pixelColor(0, y).green() < 150)
                    return true;
            return false;
        },
        30s))
        << "the squiggle never showed";

    // Around the squiggle the page shows as it is: no black, nothing dimmed.
    const QImage around = screenArea(pageArea);
    // All four points lie outside the text's rectangle, x 20 to 399 and y 40 to 69, so neither
    // letters nor the wave can colour them.
    for (const QPoint at : {QPoint(400, 10), QPoint(400, 110), QPoint(10, 60), QPoint(200, 100)}) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        EXPECT_EQ(around.pixelColor(at), paper);
    }
    const QString folder = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/checker");
    ASSERT_TRUE(QDir().mkpath(folder));
    around.save(
        QStringLiteral("%1/overlay-squiggle-%2.png")
            .arg(folder,
                 DesktopCompositor::isCompositing() ? QStringLiteral("compositor") : QStringLiteral("no-compositor")));

    // A click on the squiggle itself lands in the page, which stays the active window.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(waveStart.x() + 10),
                         QString::number(waveStart.y()), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(test::spinUntil([&] { return !page.presses.isEmpty(); }, 30s));
    // The click was made 10 pixels right of the wave's start, at (30, 65) in the page, and must
    // arrive there unshifted.
    EXPECT_EQ(page.mapToGlobal(page.presses.front()), waveStart + QPoint(10, 0));
    EXPECT_TRUE(page.isActiveWindow());
    EXPECT_FALSE(overlay.isActiveWindow());
    EXPECT_EQ(QApplication::activeWindow(), &page);
}

TEST(OverlayWindowDesktopTest, TheCardsButtonsWorkWithoutTakingTheKeyboard)
{
    QWidget page;
    auto *field = new QLineEdit(&page);
    (new QVBoxLayout(&page))->addWidget(field);
    page.setGeometry(100, 100, 420, 80);
    page.show();
    ASSERT_TRUE(test::spinUntil([&] { return page.isActiveWindow() && field->hasFocus(); }, 30s));

    // Declared before the panel, so the counter the lambda holds by reference outlives it.
    int applied = 0;
    auto *card = new Mac_SuggestionPopoverView({.range = {0, 3},
                                                .type = QStringLiteral("Spelling"),
                                                .message = QStringLiteral("Possible spelling mistake."),
                                                .original = QStringLiteral("teh"),
                                                .suggestion = QStringLiteral("the")},
                                               false, 396);
    QObject::connect(card, &Mac_SuggestionPopoverView::applyRequested, [&] { ++applied; });
    Mac_SuggestionPanel panel;
    panel.setContent(card);
    // The page ends at y 180 and the card starts at 220, which leaves the field uncovered.
    panel.setCardFrame(QRect(QPoint(120, 220), QSize(Mac_SuggestionPopoverView::cardWidth, card->cardHeight())));
    panel.orderFront();
    const StyledButton *apply = card->findChild<StyledButton *>();
    ASSERT_TRUE(apply);
    ASSERT_TRUE(test::spinUntil([&] { return apply->isVisible(); }, 30s));
    // Worked out only once the button is visible, since its place on the screen depends on the
    // panel being shown.
    const QPoint at = apply->mapToGlobal(apply->rect().center());
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(test::spinUntil([&] { return applied == 1; }, 30s));
    EXPECT_TRUE(page.isActiveWindow());
    EXPECT_FALSE(panel.isActiveWindow());
    // Typing goes on into the field.
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("ok")}));
    // The keys go to whichever window holds the keyboard focus. The field started empty, so
    // exactly "ok" shows that the click on the card left the focus where it was.
    EXPECT_TRUE(test::spinUntil([&] { return field->text() == QStringLiteral("ok"); }, 30s))
        << field->text().toStdString();
}

} // namespace
} // namespace quillbox
