// The overlay controller over a fake desktop and a manual clock: where the squiggles go, when they go
// away and come back, the card the pointer opens, and what the card's actions do.
#include "../model/CheckerEngineFakes.h"
#include "../model/CheckerEngineFixture.h"
#include "FakeOverlayDesktop.h"

#include "Quillbox/checker/model/Mac_CheckerEngine.h"
#include "Quillbox/checker/ui/Mac_OverlayController.h"
#include "Quillbox/checker/ui/Mac_SquiggleLayerView.h"
#include "Quillbox/checker/ui/Mac_SuggestionPanel.h"
#include "Quillbox/checker/ui/Mac_SuggestionPopoverView.h"
#include "Quillbox/design/StyledButton.h"
#include "support/ManualClock.h"
#include "support/PaletteSwitch.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

// The message is the same for every finding, so cases differ in range, type, original and
// suggestion. Passing {} as the suggestion makes a finding that has nothing to apply.
ResolvedGrammarSpan finding(TextRange range, const QString &type, const QString &original, const QString &suggestion)
{
    return {.range = range,
            .type = type,
            .message = QStringLiteral("Check this."),
            .original = original,
            .suggestion = suggestion};
}

// The ranges below count from the start of this text: Teh 0, cat 4, sat 8, on 12, teh 15, mat 19;
// it is 22 long. A change here shifts the ranges and expected strings of many cases.
const QString text = QStringLiteral("Teh cat sat on teh mat");
const ResolvedGrammarSpan first
    = finding({0, 3}, QStringLiteral("Spelling"), QStringLiteral("Teh"), QStringLiteral("The"));
const ResolvedGrammarSpan second
    = finding({15, 3}, QStringLiteral("Grammar"), QStringLiteral("teh"), QStringLiteral("the"));
// Where the two are on screen.
const QRectF firstRect(100, 200, 30, 18);
// Both rectangles lie on one line with the bottom edge at 218 and a gap from 130 to 250, so
// pointer positions near one do not touch the other.
const QRectF secondRect(250, 200, 30, 18);

// The fake desktop answers the controller's reads and records its writes, and the controller's
// delays run out when a test advances the clock. The controller sees later changes to the
// desktop's fields, so a test moves the text by setting new rectangles.
class OverlayControllerTest : public test::CheckerEngineFixture
{
protected:
    void SetUp() override
    {
        CheckerEngineFixture::SetUp();
        ASSERT_TRUE(awaitSettledStores());
        // Keyed by the start of a finding's range: 0 for first, 15 for second. The value equals
        // the text shown, or the first safety tick would clear the squiggles.
        desktop.rects = {{0, firstRect}, {15, secondRect}};
        desktop.value = text;
        desktop.textStart = QRectF(100, 200, 8, 18);
        desktop.fieldFrame = QRectF(90, 190, 400, 40);
        controller
            = std::make_unique<Mac_OverlayController>(desktop, Mac_OverlayController::Stores{*words, dismissals});
    }

    void showBoth(bool provisional = false) { controller->show({first, second}, Mac_AXElement(), text, provisional); }
    Mac_SquiggleLayerView &view() { return controller->squiggleView(); }
    QList<QRectF> underlineRects()
    {
        QList<QRectF> rects;
        for (const auto &underline : view().underlines())
            rects.append(underline.rect);
        return rects;
    }
    // A rectangle of the screen as the view has it.
    QRectF inView(const QRectF &rect) const { return rect.translated(-desktop.screens.topLeft()); }
    // hasPanel is asked first, so that panel() is not called before there is one. Null means no
    // card is showing, even if a hidden panel still exists.
    Mac_SuggestionPopoverView *card()
    {
        return controller->popover().hasPanel() && controller->popover().visibleFrame()
            ? controller->popover().panel().content()
            : nullptr;
    }
    StyledButton *cardButton(const QString &name)
    {
        Mac_SuggestionPopoverView *shown = card();
        if (!shown)
            return nullptr;
        // Apply is found as the first StyledButton in the card, so its place among the buttons
        // matters; the others go by object name or accessible name.
        if (name == u"apply")
            return shown->findChild<StyledButton *>();
        for (StyledButton *button : shown->findChildren<StyledButton *>())
            if (button->objectName() == name || button->accessibleName() == name)
                return button;
        return nullptr;
    }
    // Clicks a button of the card; its action runs once the click is over.
    void clickOnCard(const QString &name)
    {
        StyledButton *button = cardButton(name);
        ASSERT_TRUE(button) << name.toStdString();
        button->click();
        QApplication::processEvents();
    }

    test::ManualClock clock;
    test::FakeOverlayDesktop desktop;
    std::unique_ptr<Mac_OverlayController> controller;
};

TEST_F(OverlayControllerTest, EachFindingIsDrawnAtItsRangesRectangleInTheEnginesOrder)
{
    // The finding without a rectangle is left out; the others keep the engine's order.
    const ResolvedGrammarSpan unplaced = finding({8, 3}, QStringLiteral("Punctuation"), QStringLiteral("sat"), {});
    // The fake has no rectangle for a range starting at 8, so it returns places for second and
    // first alone.
    controller->show({second, unplaced, first}, Mac_AXElement(), text, false);

    EXPECT_TRUE(controller->window().isVisible());
    // The window covers both screens and starts at x = -1280, so a rectangle at 100 on screen is
    // at 1380 in the view.
    EXPECT_EQ(QRectF(controller->window().geometry()), desktop.screens);
    EXPECT_EQ(underlineRects(), (QList<QRectF>{inView(secondRect), inView(firstRect)}));
    ASSERT_EQ(controller->hitTargets().size(), 2);
    EXPECT_EQ(controller->hitTargets().at(0).span, second);
    EXPECT_TRUE(controller->isFollowingPointer());
}

TEST_F(OverlayControllerTest, UnderlineColoursFollowTheTypeAndFadeWhileProvisional)
{
    struct Case {
        const char *type;
        QColor light;
    };
    // Types are matched with their case: "spelling" is not "Spelling" and gets the blue that
    // Suggestion and Word Choice have.
    const Case cases[] = {{"Spelling", QColor(255, 59, 48)},    {"Grammar", QColor(255, 59, 48)},
                          {"Punctuation", QColor(255, 149, 0)}, {"Suggestion", QColor(0, 122, 255)},
                          {"Word Choice", QColor(0, 122, 255)}, {"spelling", QColor(0, 122, 255)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const QString type = QString::fromLatin1(c.type);
        EXPECT_EQ(Mac_OverlayController::underlineColor(type, false, ColorScheme::light), c.light);
        QColor faded = c.light;
        faded.setAlphaF(0.4f);
        EXPECT_EQ(Mac_OverlayController::underlineColor(type, true, ColorScheme::light), faded);
    }
    showBoth(true);
    EXPECT_TRUE(controller->isProvisional());
    EXPECT_NEAR(view().underlines().first().color.alphaF(), 0.4, 0.01);
}

// The desktop switches between light and dark while squiggles and a card's highlight are shown.
TEST_F(OverlayControllerTest, ASwitchOfTheDesktopsPaletteRecoloursTheSquigglesAndTheHighlight)
{
    showBoth();
    desktop.movePointer(firstRect.center());
    ASSERT_TRUE(view().highlight());
    // What the highlight's middle shows, above the wave.
    const auto highlightPixel = [&] {
        // Painting into a transparent image gives the highlight's own colour and alpha, unmixed
        // with a desktop behind it.
        QImage image(view().size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view().paint(painter, true);
        painter.end();
        // firstRect's middle is 9 below its top, so 4 higher is 5 below the top, clear of the wave
        // along the bottom.
        return image.pixelColor(view().highlight()->center().toPoint() - QPoint(0, 4));
    };
    test::PaletteSwitch palette;
    // Dark comes first and light second, so the way back is checked too. The findings are not
    // shown again in between: the recolouring has to come from the palette change itself.
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        palette.to(scheme);
        ASSERT_EQ(view().underlines().size(), 2);
        EXPECT_EQ(view().underlines().at(0).color, Mac_OverlayController::underlineColor(first.type, false, scheme));
        EXPECT_EQ(view().underlines().at(1).color, Mac_OverlayController::underlineColor(second.type, false, scheme));
        const QColor expected = Mac_SquiggleLayerView::highlightColor(scheme);
        const QColor shown = highlightPixel();
        EXPECT_NEAR(shown.red(), expected.red(), 2);
        EXPECT_NEAR(shown.green(), expected.green(), 2);
        EXPECT_NEAR(shown.alphaF(), expected.alphaF(), 0.02);
    }
}

TEST_F(OverlayControllerTest, NothingToDrawKeepsTheWindowOutAndNoFindingsClearsEverything)
{
    desktop.rects.clear();
    showBoth();
    EXPECT_FALSE(controller->window().isVisible());
    EXPECT_TRUE(view().underlines().isEmpty());
    // The findings are kept for the pointer and the safety tick, which lays out only a visible window.
    EXPECT_EQ(controller->currentSpans().size(), 2);

    desktop.rects = {{0, firstRect}};
    showBoth();
    ASSERT_TRUE(controller->window().isVisible());
    controller->statusLine().reveal(Mac_CheckerStatus::issues(2), *controller->statusAnchor());
    controller->show({}, Mac_AXElement(), text, false);
    EXPECT_FALSE(controller->window().isVisible());
    EXPECT_TRUE(controller->currentSpans().isEmpty());
    EXPECT_FALSE(controller->lineSuggestion());
    EXPECT_FALSE(controller->statusLine().frameIfVisible());
    EXPECT_FALSE(controller->isFollowingPointer());
    // The fake empties this in stopPointerMonitor, so the watch on the pointer has really been
    // ended and its reports are not just ignored.
    EXPECT_FALSE(desktop.monitor);
    // Nothing shown: nothing left to wake the program.
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(OverlayControllerTest, MovesWithdrawTheSquigglesUntilAfterTheLastThenLayThemOutWhereTheTextWent)
{
    showBoth();
    desktop.movePointer(firstRect.center());
    ASSERT_TRUE(card());

    // The text moves before the controller is told, as reposition() withdraws the squiggles now
    // and places them when the delay is over.
    desktop.rects = {{0, firstRect.translated(40, 60)}, {15, secondRect.translated(40, 60)}};
    controller->reposition();
    EXPECT_TRUE(controller->isSuspended());
    EXPECT_TRUE(view().underlines().isEmpty());
    EXPECT_FALSE(card()) << "the card closes on the first move";
    clock.advance(150ms);
    // Starts the delay of 200 ms again: the moves come at 0 and 150, so the squiggles are due at
    // 350 and not at 200. At 349 they are still away.
    controller->reposition();
    clock.advance(199ms);
    EXPECT_TRUE(view().underlines().isEmpty()) << "a burst keeps them withdrawn";
    clock.advance(1ms);
    EXPECT_FALSE(controller->isSuspended());
    EXPECT_EQ(underlineRects(),
              (QList<QRectF>{inView(firstRect.translated(40, 60)), inView(secondRect.translated(40, 60))}));
}

TEST_F(OverlayControllerTest, TheSafetyTickFollowsTheTextAndClearsWhenItChangedUnderTheSquiggles)
{
    showBoth();
    // Nothing calls reposition() here: the tick after 1 s has to find the move by reading the
    // field again.
    desktop.rects = {{0, firstRect.translated(0, 30)}, {15, secondRect.translated(0, 30)}};
    clock.advance(1s);
    EXPECT_EQ(underlineRects().first(), inView(firstRect.translated(0, 30)));
    // A field that cannot be read now clears nothing.
    desktop.value.reset();
    // No value is not a different value: a failed read says nothing about the text, so the
    // squiggles stay until a read succeeds and differs.
    clock.advance(1s);
    EXPECT_TRUE(controller->window().isVisible());
    desktop.value = QStringLiteral("Teh cat sat on teh mat, typed on");
    clock.advance(1s);
    EXPECT_FALSE(controller->window().isVisible());
    EXPECT_TRUE(controller->currentSpans().isEmpty());
}

TEST_F(OverlayControllerTest, TheWholeFieldSuggestionCorrectsEveryFindingOrFallsBackToTheFirstWithASuggestion)
{
    struct Case {
        const char *name;
        QList<ResolvedGrammarSpan> spans;
        std::optional<ResolvedGrammarSpan> expected;
    };
    const ResolvedGrammarSpan noSuggestion = finding({0, 3}, QStringLiteral("Grammar"), QStringLiteral("Teh"), {});
    const ResolvedGrammarSpan sameText
        = finding({4, 3}, QStringLiteral("Suggestion"), QStringLiteral("cat"), QStringLiteral("cat"));
    // In the first case both corrections are put into the text and the result spans it whole, 0 to
    // 22. In the last the corrected text would equal the original, so the first finding that has a
    // suggestion, "cat" for "cat", is given instead; the one without a suggestion is passed over.
    const Case cases[] = {
        {"two corrections",
         {first, second},
         ResolvedGrammarSpan{.range = {0, text.size()},
                             .type = QStringLiteral("Suggestion"),
                             .message = {},
                             .original = text,
                             .suggestion = QStringLiteral("The cat sat on the mat")}},
        {"no suggestions", {noSuggestion}, std::nullopt},
        {"a suggestion that changes nothing", {noSuggestion, sameText}, sameText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller->show(c.spans, Mac_AXElement(), text, false);
        EXPECT_EQ(controller->lineSuggestion(), c.expected);
    }
}

TEST_F(OverlayControllerTest, TheGlyphStandsBeforeTheTextInsideThePartOfTheFieldInView)
{
    struct Case {
        const char *name;
        std::optional<QRectF> textStart;
        std::optional<QRectF> frame;
        std::optional<Mac_StatusLine::Anchor> expected;
    };
    // The y is the middle of the text start, 200 + 9 = 209. glyphOrigin puts the panel 8.5 left of
    // and 11 above a precise anchor. So with the frame's left edge at 202 the anchor moves from
    // 204.5 to 210.5, which puts the panel at 202, and with the bottom edge at 230 it moves up
    // from 224 to 219. An anchor taken from the frame alone starts at the frame's left edge and is
    // not precise.
    const Case cases[] = {
        {"text 20 inside the frame", QRectF(120, 200, 8, 18), QRectF(100, 190, 400, 40),
         Mac_StatusLine::Anchor{120, 209, true}},
        // The glyph's 8 points would straddle the field's left edge.
        {"text 2.5 inside the frame", QRectF(204.5, 200, 8, 18), QRectF(202, 190, 400, 40),
         Mac_StatusLine::Anchor{210.5, 209, true}},
        {"text at the bottom of the part in view", QRectF(120, 215, 8, 18), QRectF(100, 190, 400, 40),
         Mac_StatusLine::Anchor{120, 219, true}},
        {"text start without a frame", QRectF(120, 200, 8, 18), std::nullopt, Mac_StatusLine::Anchor{120, 209, true}},
        {"a frame 50 high", std::nullopt, QRectF(100, 190, 400, 50), Mac_StatusLine::Anchor{100, 208, false}},
        {"a frame 20 high", std::nullopt, QRectF(100, 190, 400, 20), Mac_StatusLine::Anchor{100, 201, false}},
        {"nothing", std::nullopt, std::nullopt, std::nullopt},
    };
    // The anchor is worked out from the desktop on every call, so the loop changes the fake's
    // fields and need not set the field again.
    controller->setField(Mac_AXElement());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        desktop.textStart = c.textStart;
        desktop.fieldFrame = c.frame;
        EXPECT_EQ(controller->statusAnchor(), c.expected);
    }
    controller->setField(std::nullopt);
    EXPECT_FALSE(controller->statusAnchor());
}

TEST_F(OverlayControllerTest, TheGlyphGoesWhileNoneOfTheFieldIsInViewAndComesBackWithIt)
{
    desktop.textStart = QRectF(120, 200, 8, 18);
    desktop.fieldFrame = QRectF(100, 190, 400, 40);
    controller->showStatus(Mac_CheckerStatus::issues(1), Mac_AXElement());
    ASSERT_EQ(controller->statusLine().shownStatus(), Mac_CheckerStatus::issues(1));
    // Scrolled out of the page.
    desktop.textStart.reset();
    desktop.fieldFrame.reset();
    // With neither a text start nor a frame there is no anchor, so the glyph goes right away,
    // without waiting for a delay.
    controller->reposition();
    EXPECT_FALSE(controller->statusLine().frameIfVisible());
    // A result that comes meanwhile waits for the field too.
    controller->showStatus(Mac_CheckerStatus::clean(), Mac_AXElement());
    EXPECT_FALSE(controller->statusLine().frameIfVisible());
    desktop.textStart = QRectF(120, 300, 8, 18);
    desktop.fieldFrame = QRectF(100, 290, 400, 40);
    controller->reposition();
    EXPECT_EQ(controller->statusLine().shownStatus(), Mac_CheckerStatus::clean());
    EXPECT_EQ(controller->statusLine().frameIfVisible()->topLeft(),
              Mac_StatusLine::glyphOrigin({120, 309, true}).toPoint());
}

TEST_F(OverlayControllerTest, AFastCheckNeverPulsesAndASlowOneDoesAfterTheRevealDelay)
{
    struct Case {
        const char *name;
        std::optional<std::chrono::milliseconds> finalAfter;
        std::optional<Mac_CheckerStatus> shownAt250;
    };
    // Both cases end 250 ms after the begin, past the delay of 0.2 s. A final status at 150 ms
    // cancels the waiting pulse, so clean shows where checking would. The case without one must
    // stay last: the lines after the loop need a check still running with its pulse shown.
    const Case cases[] = {
        {"final status within 0.2 s", 150ms, Mac_CheckerStatus::clean()},
        {"no final status", std::nullopt, Mac_CheckerStatus::checking()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller->clear();
        controller->beginChecking(Mac_AXElement());
        EXPECT_FALSE(controller->statusLine().frameIfVisible());
        if (c.finalAfter) {
            clock.advance(*c.finalAfter);
            controller->showStatus(Mac_CheckerStatus::clean(), Mac_AXElement());
            clock.advance(250ms - *c.finalAfter);
        } else {
            clock.advance(250ms);
        }
        EXPECT_EQ(controller->statusLine().shownStatus(), c.shownAt250);
    }
    // A second begin while checking only moves the glyph: the pulse is not started again.
    desktop.textStart = QRectF(300, 400, 8, 18);
    desktop.fieldFrame = QRectF(280, 390, 400, 40);
    controller->beginChecking(Mac_AXElement());
    EXPECT_FALSE(controller->statusLine().hasPendingReveal());
    EXPECT_EQ(controller->statusLine().frameIfVisible()->topLeft(),
              Mac_StatusLine::glyphOrigin({300, 409, true}).toPoint());
}

TEST_F(OverlayControllerTest, TheGlyphsPanelSitsBesideItsAnchor)
{
    struct Case {
        Mac_StatusLine::Anchor anchor;
        QPointF origin;
    };
    // A precise anchor is where text begins, so the panel goes before it, at 100 - 8.5 = 91.5. The
    // other is the field's edge and the panel goes inside, at 100 + 4 = 104. In both the top is at
    // 500 - 11 = 489.
    const Case cases[] = {{{100, 500, true}, {91.5, 489}}, {{100, 500, false}, {104, 489}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.anchor.precise);
        EXPECT_EQ(Mac_StatusLine::glyphOrigin(c.anchor), c.origin);
    }
    Mac_StatusLine line;
    line.update(Mac_CheckerStatus::clean());
    EXPECT_FALSE(line.panel()) << "no anchor, no panel";
}

TEST_F(OverlayControllerTest, ThePointerOnASquiggleOpensItsCardWhichStaysWhileThePointerIsNear)
{
    showBoth();
    struct Case {
        const char *name;
        QPointF pointer;
        bool opens;
    };
    // firstRect spans 100 to 130 and ends at 218, so the pointer is at y 223 and 225, then at x 99
    // and 131. The reach below the squiggle ends between 5 and 7; to the left 1 point still
    // counts, to the right it does not.
    const Case cases[] = {
        {"5 below the bottom edge", QPointF(110, firstRect.bottom() + 5), true},
        {"7 below the bottom edge", QPointF(110, firstRect.bottom() + 7), false},
        {"on the left edge less 1", QPointF(firstRect.left() - 1, 205), true},
        {"on the right edge plus 1", QPointF(firstRect.right() + 1, 205), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        desktop.movePointer(c.pointer);
        EXPECT_EQ(card() != nullptr, c.opens);
        desktop.movePointer({600, 600});
        clock.advance(250ms);
        EXPECT_FALSE(card());
    }

    desktop.movePointer(firstRect.center());
    Mac_SuggestionPopoverView *opened = card();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->span(), first);
    EXPECT_EQ(view().highlight(), inView(firstRect));
    EXPECT_EQ(controller->popover().currentSpanID, first.id());
    // Off the squiggle and back within the delay: the same card, not rebuilt.
    desktop.movePointer({600, 600});
    clock.advance(200ms);
    desktop.movePointer(firstRect.center());
    // 400 ms after the pointer left, longer than the 250 ms that closed the card above, it is
    // still there: coming back cancelled the closing. The same address shows that the content was
    // not rebuilt.
    clock.advance(200ms);
    EXPECT_EQ(card(), opened);
    // Onto the card, through a gap under 10 points: it stays.
    const QRectF frame = *controller->popover().visibleFrame();
    // 9 below the card is within the margin of 10, and a whole second there does not close it.
    desktop.movePointer({frame.left() + 20, frame.bottom() + 9});
    clock.advance(1s);
    EXPECT_EQ(card(), opened);
    // Another finding replaces the card's content.
    desktop.movePointer(secondRect.center());
    ASSERT_TRUE(card());
    EXPECT_EQ(card()->span(), second);
    EXPECT_EQ(view().highlight(), inView(secondRect));
}

TEST_F(OverlayControllerTest, OverlappingFindingsGiveTheCardToTheFirstAndAnOpenOneOutlivesANewResult)
{
    // It starts at 0 like first, and the fake places by start, so both get firstRect and the
    // pointer hits the two at once. The order in show() decides.
    const ResolvedGrammarSpan wider
        = finding({0, 7}, QStringLiteral("Grammar"), QStringLiteral("Teh cat"), QStringLiteral("The cat"));
    desktop.rects.insert(0, firstRect);
    controller->show({first, wider}, Mac_AXElement(), text, false);
    desktop.movePointer(firstRect.center());
    ASSERT_TRUE(card());
    EXPECT_EQ(card()->span(), first);

    // A new result without the hovered finding keeps it drawn until its card closes.
    controller->show({second}, Mac_AXElement(), text, false);
    // The kept finding is drawn after the new result's own, though that result no longer holds it;
    // it goes when the closing delay has run out.
    EXPECT_EQ(underlineRects(), (QList<QRectF>{inView(secondRect), inView(firstRect)}));
    desktop.movePointer({600, 600});
    clock.advance(250ms);
    EXPECT_EQ(underlineRects(), (QList<QRectF>{inView(secondRect)}));
}

TEST_F(OverlayControllerTest, ThePointerNearTheGlyphOpensTheWholeFieldSuggestion)
{
    showBoth();
    controller->showStatus(Mac_CheckerStatus::issues(2), Mac_AXElement());
    const std::optional<QRectF> glyph = controller->statusLine().frameIfVisible();
    ASSERT_TRUE(glyph);
    // The panel's corner is at (92, 198), so this is (81, 191), outside the panel but near it, and
    // clear of the first squiggle, which begins at 100.
    desktop.movePointer({glyph->left() - 11, glyph->top() - 7});
    ASSERT_TRUE(card());
    EXPECT_EQ(card()->span(), *controller->lineSuggestion());
    EXPECT_FALSE(controller->hoveredSpan());
    desktop.movePointer({600, 600});
    clock.advance(250ms);
    ASSERT_FALSE(card());

    // Without a whole-field suggestion nothing opens there.
    controller->show({finding({0, 3}, QStringLiteral("Grammar"), QStringLiteral("Teh"), {})}, Mac_AXElement(), text,
                     false);
    // The glyph is shown again, so it is the missing suggestion and not a missing glyph that keeps
    // the card shut. The earlier frame still holds, as the field has not moved.
    controller->showStatus(Mac_CheckerStatus::issues(1), Mac_AXElement());
    desktop.movePointer({glyph->left() - 11, glyph->top() - 7});
    EXPECT_FALSE(card());
}

TEST_F(OverlayControllerTest, AClickElsewhereClosesTheCardButNotOneCloseToIt)
{
    showBoth();
    desktop.movePointer(firstRect.center());
    ASSERT_TRUE(card());
    const QRectF frame = *controller->popover().visibleFrame();
    // The margin around the card is 10: 9 to the right still counts as on it, 11 does not. A press
    // outside closes at once, while leaving with the pointer waits for the closing delay.
    desktop.press({frame.right() + 9, frame.center().y()});
    EXPECT_TRUE(card());
    desktop.press({frame.right() + 11, frame.center().y()});
    EXPECT_FALSE(card());
    EXPECT_FALSE(view().highlight());
    EXPECT_FALSE(controller->hoveredSpan());
}

TEST_F(OverlayControllerTest, ApplyHandsTheWriterTheFindingWithThePointsBesideItsSquiggle)
{
    desktop.devicePixelRatio = 2;
    showBoth();
    desktop.movePointer(secondRect.center());
    clickOnCard(QStringLiteral("apply"));

    // Everything is gone before the write.
    EXPECT_FALSE(controller->window().isVisible());
    EXPECT_FALSE(card());
    ASSERT_EQ(desktop.writes.size(), 1);
    const AXTextWriter::Request &request = desktop.writes.first();
    EXPECT_EQ(request.expectedText, QStringLiteral("teh"));
    EXPECT_EQ(request.replacement, QStringLiteral("the"));
    EXPECT_EQ(request.location, 15);
    EXPECT_EQ(request.length, 3);
    EXPECT_EQ(request.fieldText, text);
    EXPECT_EQ(request.attempt, 0);
    // Just outside the squiggle at its middle, in device pixels.
    EXPECT_EQ(request.startPoint, QPointF(249, 209) * 2);
    // secondRect runs from 250 to 280 with its middle at 209; one point outside on either side
    // gives 249 and 281, doubled to (498, 418) and (562, 418).
    EXPECT_EQ(request.endPoint, QPointF(281, 209) * 2);
    ASSERT_TRUE(request.element);
}

// A finding over a line wrap has a squiggle on each line; the pointer on either opens its card and
// highlights that line, which keeps the highlight while the card is open, and Apply's points run from the first line's
// start to the last line's end.
TEST_F(OverlayControllerTest, AFindingOverTwoLinesIsDrawnAndOpenedOnEachAndAppliedFromFirstToLast)
{
    const ResolvedGrammarSpan wrapped
        = finding({8, 6}, QStringLiteral("Grammar"), QStringLiteral("sat on"), QStringLiteral("sits on"));
    const QRectF firstLine(380, 200, 30, 18);
    const QRectF secondLine(100, 220, 20, 18);
    // Replaces the rectangles from SetUp: the first line's goes in rects and the other in
    // laterLines, both under the range's start 8.
    desktop.rects = {{8, firstLine}};
    desktop.laterLines = {{8, {secondLine}}};
    controller->show({wrapped}, Mac_AXElement(), text, false);
    EXPECT_EQ(underlineRects(), (QList<QRectF>{inView(firstLine), inView(secondLine)}));
    for (const QRectF &line : {firstLine, secondLine}) {
        SCOPED_TRACE(line.y());
        desktop.movePointer(line.center());
        ASSERT_TRUE(card());
        EXPECT_EQ(card()->span(), wrapped);
        EXPECT_EQ(view().highlight(), inView(line));
        desktop.press({600, 600});
        EXPECT_FALSE(card());
    }

    // The highlight stays on the line the pointer is on when the safety tick lays the squiggles out again.
    desktop.movePointer(secondLine.center());
    clock.advance(Mac_OverlayController::safetyInterval);
    // The finding alone would not tell which line to mark, as both lines have the same span; the
    // layout has to keep the line that was pointed at.
    EXPECT_EQ(view().highlight(), inView(secondLine));
    clickOnCard(QStringLiteral("apply"));
    ASSERT_EQ(desktop.writes.size(), 1);
    // From (379, 209), before the first line, to (121, 229), behind the last; the end lies left of
    // the start on screen because the text wrapped.
    EXPECT_EQ(desktop.writes.first().startPoint, QPointF(firstLine.left() - 1, firstLine.center().y()));
    EXPECT_EQ(desktop.writes.first().endPoint, QPointF(secondLine.right() + 1, secondLine.center().y()));
}

TEST_F(OverlayControllerTest, ApplyWritesWithoutPointsForTheWholeFieldAndNothingForAStaleRange)
{
    showBoth();
    // The suggestion covers the whole text and has no squiggle of its own, so there are no points
    // to give.
    controller->apply(*controller->lineSuggestion());
    ASSERT_EQ(desktop.writes.size(), 1);
    EXPECT_FALSE(desktop.writes.first().startPoint);
    EXPECT_FALSE(desktop.writes.first().endPoint);
    EXPECT_EQ(desktop.writes.first().replacement, QStringLiteral("The cat sat on the mat"));

    showBoth();
    // 20 + 5 = 25 is past the text's 22 characters, so the count of writes stays at the one from
    // before.
    controller->apply(finding({20, 5}, QStringLiteral("Spelling"), QStringLiteral("mat.."), QStringLiteral("mat")));
    EXPECT_FALSE(controller->window().isVisible());
    EXPECT_EQ(desktop.writes.size(), 1) << "the range no longer fits the text";
}

TEST_F(OverlayControllerTest, NothingReadsTheFieldWhileTheWriteMayWaitForOurClipboard)
{
    showBoth();
    controller->apply(first);
    // The fake counts every accessibility read, so an unchanged count shows that the four calls
    // below and the clock step left the field alone.
    const int readsAtApply = desktop.reads;
    // What the engine does meanwhile waits: its result, a new check, a move of the field, the ticks.
    controller->showStatus(Mac_CheckerStatus::clean(), Mac_AXElement());
    controller->beginChecking(Mac_AXElement());
    controller->show({second}, Mac_AXElement(), text, false);
    controller->reposition();
    clock.advance(299ms);
    EXPECT_EQ(desktop.reads, readsAtApply);
    EXPECT_FALSE(controller->window().isVisible());
    // Completes 300 ms since Apply. The result held back is drawn now, from places read after the
    // wait.
    clock.advance(1ms);
    EXPECT_GT(desktop.reads, readsAtApply);
    EXPECT_TRUE(controller->window().isVisible());
    EXPECT_EQ(underlineRects(), (QList<QRectF>{inView(secondRect)}));
}

TEST_F(OverlayControllerTest, DismissAndToLibraryGoToTheirStoresAndCloseTheCard)
{
    struct Case {
        const char *button;
        bool dismissed;
        bool added;
    };
    const Case cases[] = {{"library", false, true}, {"dismiss", true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        const qsizetype wordsBefore = words->words().size();
        showBoth();
        desktop.movePointer(firstRect.center());
        clickOnCard(QString::fromLatin1(c.button));
        EXPECT_FALSE(card());
        EXPECT_FALSE(view().highlight());
        EXPECT_FALSE(controller->hoveredSpan());
        EXPECT_EQ(dismissals.keys().contains(Mac_CheckerSessionDismissStore::key(first)), c.dismissed);
        // The finding's original is "Teh" while the library is expected to hold "teh". The added
        // word shows up later, so it is waited for; the dismissal above is there at once.
        if (c.added)
            EXPECT_TRUE(test::spinUntil([&] { return words->words().contains(QStringLiteral("teh")); }, 20s));
        else
            EXPECT_EQ(words->words().size(), wordsBefore);
        // The squiggles stay until the engine checks again.
        EXPECT_TRUE(controller->window().isVisible());
        controller->clear();
    }
    // The close button hides the card only.
    showBoth();
    desktop.movePointer(firstRect.center());
    clickOnCard(QStringLiteral("Close"));
    EXPECT_FALSE(card());
    // Close leaves the finding hovered, as the pointer is still on it; the highlight goes when the
    // pointer has left and the closing delay is over.
    EXPECT_TRUE(view().highlight());
    EXPECT_TRUE(controller->hoveredSpan());
    desktop.movePointer({600, 600});
    clock.advance(250ms);
    EXPECT_FALSE(view().highlight());
}

TEST_F(OverlayControllerTest, ToLibraryIsOfferedForOneSpelledWordWhileSignedIn)
{
    struct Case {
        const char *type;
        const char *original;
        bool offered;
    };
    // Spelling, Word Choice and Suggestion can offer a word, Grammar cannot. Blanks at the end do
    // not count, so "teh \n" is still one word; a space or line break inside rules the original
    // out, and so does an original of blanks alone.
    const Case cases[] = {
        {"Spelling", "teh", true},    {"Word Choice", "big", true},   {"Suggestion", "colour", true},
        {"Grammar", "teh", false},    {"Spelling", "teh cat", false}, {"Spelling", "teh\ncat", false},
        {"Spelling", "teh \n", true}, {"Spelling", " \n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.original);
        EXPECT_EQ(controller->canAddToLibrary(finding({0, 3}, QString::fromLatin1(c.type),
                                                      QString::fromUtf8(c.original), QStringLiteral("the"))),
                  c.offered);
    }
    signOut();
    // Signing out reaches the store later, so the question is put after isSignedIn() has changed.
    ASSERT_TRUE(test::spinUntil([&] { return !words->isSignedIn(); }, 20s));
    EXPECT_FALSE(controller->canAddToLibrary(first));
}

TEST_F(OverlayControllerTest, ALayoutAsksOnlyForRangesNotPlacedOverTheSameTextAndPlace)
{
    // first is placed in the provisional result and its place is kept for the final one, so the
    // second call asks for 15 alone. That the findings turn final or change order does not count
    // as a move.
    controller->show({first}, Mac_AXElement(), text, true);
    controller->show({first, second}, Mac_AXElement(), text, false);
    // The same findings again, and the safety tick, ask for nothing.
    controller->show({second, first}, Mac_AXElement(), text, false);
    clock.advance(Mac_OverlayController::safetyInterval);
    EXPECT_EQ(desktop.askedLocations, (QList<QList<qsizetype>>{{0}, {15}}));
    EXPECT_EQ(underlineRects(), (QList<QRectF>{inView(secondRect), inView(firstRect)}));

    // Whatever moves the text has every range asked for again, and the squiggles follow it.
    const QString typed = text + QStringLiteral(" today");
    struct Case {
        const char *name;
        std::function<void()> change;
        QPointF moved;
    };
    // In the first and last case the rectangles stay where they were, yet both ranges are asked
    // for again: another text or another frame is enough to make the kept places unusable. For
    // scrolled text the frame stays, and the united rectangles that textPlacement returns show the
    // move.
    const Case cases[] = {
        {"another text",
         [&] {
             desktop.value = typed;
             controller->show({first, second}, Mac_AXElement(), typed, false);
         },
         {}},
        {"a move the field told of",
         [&] {
             desktop.rects = {{0, firstRect.translated(0, 40)}, {15, secondRect.translated(0, 40)}};
             controller->reposition();
             clock.advance(Mac_OverlayController::repositionDelay);
         },
         {0, 40}},
        {"text that scrolled",
         [&] {
             desktop.rects = {{0, firstRect.translated(0, -20)}, {15, secondRect.translated(0, -20)}};
             clock.advance(Mac_OverlayController::safetyInterval);
         },
         {0, -20}},
        {"a field that moved",
         [&] {
             desktop.fieldFrame = desktop.fieldFrame->translated(5, 0);
             clock.advance(Mac_OverlayController::safetyInterval);
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        desktop.rects = {{0, firstRect}, {15, secondRect}};
        desktop.value = text;
        controller->clear();
        showBoth();
        desktop.askedLocations.clear();
        c.change();
        EXPECT_EQ(desktop.askedLocations, (QList<QList<qsizetype>>{{0, 15}}));
        EXPECT_EQ(underlineRects(),
                  (QList<QRectF>{inView(firstRect.translated(c.moved)), inView(secondRect.translated(c.moved))}));
    }
}

TEST_F(OverlayControllerTest, FindingsTheEnginePublishesInOneTurnAreLaidOutOnceAsTheLast)
{
    test::FakeCheckerDesktop checkerDesktop;
    test::FakeCheckerGateway gateway;
    Mac_CheckerEngine engine(services(checkerDesktop, gateway));
    controller->follow(engine);

    // The signals are emitted straight from the test, with no event loop in between, so the three
    // results fall into one turn.
    Q_EMIT engine.findingsShown({Mac_AXElement(), text, {first}, true});
    Q_EMIT engine.findingsShown({Mac_AXElement(), text, {second}, true});
    Q_EMIT engine.findingsShown({Mac_AXElement(), text, {second, first}, false});
    ASSERT_TRUE(test::spinUntil([&] { return !view().underlines().isEmpty(); }));
    // One request, in the last result's order 15, 0: the two earlier results never reached the
    // desktop.
    EXPECT_EQ(desktop.askedLocations, (QList<QList<qsizetype>>{{15, 0}}));
    EXPECT_FALSE(controller->isProvisional());
    EXPECT_EQ(underlineRects(), (QList<QRectF>{inView(secondRect), inView(firstRect)}));

    // Findings cleared, or a check begun, later in the same turn are not drawn over.
    for (const bool cleared : {true, false}) {
        SCOPED_TRACE(cleared ? "cleared" : "checking");
        Q_EMIT engine.findingsShown({Mac_AXElement(), text, {first}, false});
        if (cleared)
            Q_EMIT engine.findingsCleared();
        else
            Q_EMIT engine.statusChanged(Mac_CheckerStatus::checking());
        // Gives a layout still waiting its turn the chance to run, so that an empty view means it
        // was dropped and not that it is late.
        QCoreApplication::processEvents();
        EXPECT_TRUE(view().underlines().isEmpty());
        EXPECT_FALSE(controller->window().isVisible());
    }
}

TEST_F(OverlayControllerTest, TheFollowedEngineDrawsItsFindingsStatusAndMoves)
{
    test::FakeCheckerDesktop checkerDesktop;
    test::FakeCheckerGateway gateway;
    Mac_CheckerEngine engine(services(checkerDesktop, gateway));
    controller->follow(engine);

    Q_EMIT engine.statusChanged(Mac_CheckerStatus::checking());
    EXPECT_TRUE(controller->isChecking());
    EXPECT_TRUE(controller->statusLine().hasPendingReveal());
    Q_EMIT engine.findingsShown({Mac_AXElement(), text, {first, second}, false});
    // Comes in the same turn as the findings: a final status does not drop their waiting layout,
    // as checking does in the test above.
    Q_EMIT engine.statusChanged(Mac_CheckerStatus::issues(2));
    ASSERT_TRUE(test::spinUntil([&] { return !view().underlines().isEmpty(); }));
    EXPECT_FALSE(controller->isChecking());
    EXPECT_EQ(underlineRects(), (QList<QRectF>{inView(firstRect), inView(secondRect)}));
    EXPECT_EQ(controller->statusLine().shownStatus(), Mac_CheckerStatus::issues(2));

    Q_EMIT engine.repositionRequested();
    // Withdrawn until the delay is over; clearing in this state must still take the window and the
    // glyph down.
    EXPECT_TRUE(controller->isSuspended());
    Q_EMIT engine.findingsCleared();
    EXPECT_FALSE(controller->window().isVisible());
    EXPECT_FALSE(controller->statusLine().frameIfVisible());
}

} // namespace
