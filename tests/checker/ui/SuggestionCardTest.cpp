/*
 * Tests the suggestion card from its content outwards: the heading, labels and buttons built from
 * a finding, the signals and hover state of those buttons, the place chosen on the screen, and the
 * popover that shows and drops the card. Most tests build a view directly from a sample finding
 * and inspect its child widgets. The last one renders cards in both colour schemes, saves them as
 * images and compares the two. Tests that force a colour scheme on the application have to lift it
 * again before they end.
 */
#include "Quillbox/checker/ui/Mac_SuggestionPanel.h"
#include "Quillbox/checker/ui/Mac_SuggestionPopover.h"
#include "Quillbox/checker/ui/Mac_SuggestionPopoverView.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/StyledButton.h"
#include "support/BackdropShowThrough.h"
#include "support/DrawnText.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

#include <map>

namespace quillbox {
namespace {

using Area = Mac_SuggestionPopover::ScreenArea;

// A three-letter finding whose kind and message vary by test. Passing an empty message gives a
// card without its message part.
ResolvedGrammarSpan finding(QString type, QString message = QStringLiteral("This word may be misspelt."))
{
    return {.range = {0, 3},
            .type = std::move(type),
            .message = std::move(message),
            .original = QStringLiteral("teh"),
            .suggestion = QStringLiteral("the")};
}

// findChildren searches the whole widget tree, so labels nested in inner containers are collected
// too.
QStringList labelTexts(const QWidget &view)
{
    QStringList texts;
    for (const QLabel *label : view.findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

QStringList buttonNames(const QWidget &view)
{
    QStringList names;
    // A button whose label has no spoken text is listed by its accessible name instead, so it
    // still appears in the result.
    for (const StyledButton *button : view.findChildren<StyledButton *>())
        names.append(button->label().spokenText().isEmpty() ? button->accessibleName() : button->label().spokenText());
    return names;
}

TEST(SuggestionCardTest, TheHeaderNamesTheKindOfFinding)
{
    struct Case {
        const char *type;
        const char *title;
        QColor dot;
    };
    const ColorScheme scheme = ColorScheme::light;
    // The heading is upper-cased whatever the spelling of the type, but the colour is matched by
    // exact case: "spelling" is titled SPELLING like "Spelling", yet gets the accent colour that
    // "Style" gets, not the danger colour.
    const Case cases[] = {
        {"Suggestion", "DID YOU MEAN?", Palette::accent().resolve(scheme)},
        {"Grammar", "GRAMMAR", Palette::danger().resolve(scheme)},
        {"Spelling", "SPELLING", Palette::danger().resolve(scheme)},
        {"Punctuation", "PUNCTUATION", Palette::explainTint()},
        {"Style", "STYLE", Palette::accent().resolve(scheme)},
        {"spelling", "SPELLING", Palette::accent().resolve(scheme)},
    };
    Appearance::setForcedColorScheme(scheme);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Mac_SuggestionPopoverView::kindColor(QString::fromUtf8(c.type), scheme), c.dot);
        const Mac_SuggestionPopoverView view(finding(QString::fromUtf8(c.type)), {}, 396);
        EXPECT_TRUE(labelTexts(view).contains(QString::fromUtf8(c.title)));
    }
    Appearance::setForcedColorScheme(std::nullopt);
}

TEST(SuggestionCardTest, TheBodyHoldsOnlyWhatTheFindingHas)
{
    const Mac_SuggestionPopoverView full(finding(QStringLiteral("Spelling")), true, 396);
    const Mac_SuggestionPopoverView bare(finding(QStringLiteral("Grammar"), QString()), false, 396);

    EXPECT_TRUE(labelTexts(full).contains(QStringLiteral("This word may be misspelt.")));
    // The bare finding has an empty message and must have no label for it, not an empty one, so
    // its count is exactly one lower.
    EXPECT_EQ(labelTexts(bare).size(), labelTexts(full).size() - 1);
    // One divider under the header, one more only under a message.
    const auto dividers = [](const QWidget &view) {
        // A divider is recognised by its form, a child at most one pixel high that fills its own
        // background. Each match adds 1 to the count, since the condition is a bool.
        int count = 0;
        for (const QWidget *child : view.findChildren<QWidget *>())
            count += child->maximumHeight() == 1 && child->autoFillBackground();
        return count;
    };
    EXPECT_EQ(dividers(full), 2);
    EXPECT_EQ(dividers(bare), 1);
    // The library button depends on the constructor's second argument, true for the full card and
    // false for the bare one.
    EXPECT_EQ(buttonNames(full), (QStringList{"Apply", "To Library", "Dismiss", "Close"}));
    EXPECT_EQ(buttonNames(bare), (QStringList{"Apply", "Dismiss", "Close"}));
    EXPECT_LT(bare.cardHeight(), full.cardHeight());
}

TEST(SuggestionCardTest, EachButtonRunsItsOwnAction)
{
    // Declared before the view, so it outlives the connected lambdas that append to it.
    QStringList ran;
    const Mac_SuggestionPopoverView view(finding(QStringLiteral("Spelling")), true, 396);
    QObject::connect(&view, &Mac_SuggestionPopoverView::applyRequested, [&] { ran.append("apply"); });
    QObject::connect(&view, &Mac_SuggestionPopoverView::closeRequested, [&] { ran.append("close"); });
    QObject::connect(&view, &Mac_SuggestionPopoverView::skipRequested, [&] { ran.append("skip"); });
    QObject::connect(&view, &Mac_SuggestionPopoverView::ignoreRequested, [&] { ran.append("ignore"); });
    for (StyledButton *button : view.findChildren<StyledButton *>())
        button->click();
    // The clicks follow the order in which findChildren returns the buttons, the same as in the
    // names listed by the previous test. So "To Library" emits ignoreRequested and "Dismiss" emits
    // skipRequested.
    EXPECT_EQ(ran, (QStringList{"apply", "ignore", "skip", "close"}));
}

TEST(SuggestionCardTest, TheDifferenceIsEscapedTextStyledBySegment)
{
    const QString html = Mac_SuggestionPopoverView::diffText({{Mac_TextDiff::Kind::unchanged, QStringLiteral("a <b>")},
                                                              {Mac_TextDiff::Kind::removed, QStringLiteral("x&y")},
                                                              {Mac_TextDiff::Kind::added, QStringLiteral("z")}},
                                                             ColorScheme::light);
    // The finding's text goes into rich text, where an unescaped tag would be taken as markup and
    // vanish from what the user reads.
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("a &lt;b&gt;")));
    // The text has to follow directly on the end of its style, which ties the strike-through to
    // the removed segment and, below, the heavier weight to the added one.
    EXPECT_TRUE(html.contains(QStringLiteral("line-through\">x&amp;y</span>")));
    EXPECT_TRUE(html.contains(QStringLiteral("font-weight:600\">z</span>")));
}

TEST(SuggestionCardTest, OnlyThePillUnderThePointerIsHighlighted)
{
    Mac_SuggestionPopoverView view(finding(QStringLiteral("Spelling")), true, 396);
    StyledButton *library = view.findChild<StyledButton *>(QStringLiteral("library"));
    StyledButton *dismiss = view.findChild<StyledButton *>(QStringLiteral("dismiss"));
    // Both buttons are looked up by object name and dereferenced below, so a missing one has to
    // stop the test here.
    ASSERT_TRUE(library && dismiss);
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(dismiss, &enter);
    EXPECT_EQ(view.hoveredPill(), QStringLiteral("dismiss"));
    QApplication::sendEvent(library, &enter);
    // The old pill's leave arrives after the new pill's enter. It may clear the hover only if its
    // own pill is still the hovered one; otherwise moving between pills would leave none
    // highlighted.
    QApplication::sendEvent(dismiss, &leave);
    EXPECT_EQ(view.hoveredPill(), QStringLiteral("library"));
    EXPECT_TRUE(library->buttonStyle().isOn());
    EXPECT_FALSE(dismiss->buttonStyle().isOn());
    QApplication::sendEvent(library, &leave);
    EXPECT_EQ(view.hoveredPill(), std::nullopt);
}

TEST(SuggestionCardTest, TheCardSitsBesideItsFindingInsideTheScreen)
{
    // The second rectangle bounds the card: on the main screen it runs from y = 30 to 770, and a
    // margin of 8 makes 38 the highest top and 770 − 8 − 200 = 562 the lowest.
    const Area main{{0, 0, 1000, 800}, {0, 30, 1000, 740}};
    const Area right{{1000, 0, 800, 600}, {1000, 0, 800, 600}};
    const QSizeF card(420, 200);
    struct Case {
        const char *name;
        QRectF anchor;
        QList<Area> screens;
        QPointF origin;
    };
    // The card is centred on its anchor, 430 − 210 = 220, with a gap of 14: above at 400 − 14 −
    // 200 = 186, or below at 120 + 14 = 134. When neither side fits, the larger room decides: an
    // anchor from 180 to 580 leaves 150 above and 190 below. On a screen 300 wide the right margin
    // wins over the left, giving 300 − 8 − 420 = −128.
    const Case cases[] = {
        {"room above", {400, 400, 60, 20}, {main}, {220, 186}},
        {"near the top: below", {400, 100, 60, 20}, {main}, {220, 134}},
        {"no room either side, more below: pinned to the bottom", {400, 180, 60, 400}, {main}, {220, 562}},
        {"no room either side, more above: pinned to the top", {400, 220, 60, 400}, {main}, {220, 38}},
        {"equal rooms: the top", {400, 200, 60, 400}, {main}, {220, 38}},
        {"at the left edge", {0, 400, 40, 20}, {main}, {8, 186}},
        {"at the right edge", {980, 400, 20, 20}, {main}, {572, 186}},
        {"wider than the screen keeps the right margin",
         {100, 400, 20, 20},
         {Area{{0, 0, 300, 800}, {0, 0, 300, 800}}},
         {-128, 186}},
        {"on the second screen", {1400, 100, 60, 20}, {main, right}, {1220, 134}},
        {"on no screen: the main one's area", {-500, 400, 60, 20}, {main, right}, {8, 186}},
        {"halves round away from zero", {400.5, 400, 60, 20}, {main}, {221, 186}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Mac_SuggestionPopover::place(card, c.anchor, c.screens, 0), c.origin);
    }
    // With no screens at all the card still gets its centred place above the anchor.
    EXPECT_EQ(Mac_SuggestionPopover::place(card, {400, 400, 60, 20}, {}, 0), QPointF(220, 186));
}

TEST(SuggestionCardTest, HidingKeepsThePanelAndForgetsTheFinding)
{
    Mac_SuggestionPopover popover;
    EXPECT_EQ(popover.visibleFrame(), std::nullopt);
    // Hiding a popover that was never shown must not create a panel as a side effect.
    popover.hide();
    EXPECT_FALSE(popover.hasPanel());

    auto *view = new Mac_SuggestionPopoverView(finding(QStringLiteral("Spelling")), false, 396);
    // A QPointer turns null when its object is destroyed, so the end of the test can ask about the
    // card without touching a dangling pointer.
    const QPointer<Mac_SuggestionPopoverView> card = view;
    popover.currentSpanID = view->span().id();
    popover.panel().setContent(view);
    popover.panel().setCardFrame(QRect(100, 120, 420, view->cardHeight()));
    popover.panel().orderFront();
    // This is the last use of the raw pointer; hiding the popover destroys the view.
    EXPECT_EQ(popover.visibleFrame(), QRectF(100, 120, 420, view->cardHeight()));
    popover.hide();
    EXPECT_TRUE(popover.hasPanel());
    EXPECT_EQ(popover.currentSpanID, std::nullopt);
    EXPECT_EQ(popover.visibleFrame(), std::nullopt);
    EXPECT_TRUE(card.isNull());
}

// The card of each kind, in both schemes, as the panel shows it.
TEST(SuggestionCardTest, Screenshots)
{
    struct Shot {
        const char *name;
        ResolvedGrammarSpan span;
        bool library;
    };
    const Shot shots[] = {
        {"spelling", finding(QStringLiteral("Spelling")), true},
        {"grammar",
         {.range = {0, 8},
          .type = QStringLiteral("Grammar"),
          .message = QStringLiteral("The verb does not agree with its subject; use the third person form."),
          .original = QStringLiteral("she go to"),
          .suggestion = QStringLiteral("she goes to")},
         false},
        {"punctuation",
         {.range = {0, 5},
          .type = QStringLiteral("Punctuation"),
          .message = QString(),
          .original = QStringLiteral("Hello world"),
          .suggestion = QStringLiteral("Hello, world")},
         false},
        {"suggestion", finding(QStringLiteral("Suggestion"), QString()), true},
    };
    const QString folder = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/checker");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Keeps each light image for its dark counterpart, so the light scheme has to come first in
    // the loop.
    std::map<std::string, QImage> light;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Appearance::setForcedColorScheme(scheme);
        for (const Shot &shot : shots) {
            SCOPED_TRACE(shot.name);
            SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
            Mac_SuggestionPopoverView view(shot.span, shot.library, 396);
            // The view is in no layout or window here, so it has to be given its size before it is
            // rendered.
            view.resize(Mac_SuggestionPopoverView::cardWidth, view.cardHeight());
            // Leaves 20 pixels of page on every side of the card, which is why the card is drawn
            // at (20, 20).
            QImage image(view.size() + QSize(40, 40), QImage::Format_ARGB32);
            image.setDevicePixelRatio(1);
            // The page behind the card, in the scheme's own colours.
            image.fill(scheme == ColorScheme::dark ? QColor(40, 40, 46) : QColor(236, 238, 242));
            QPainter painter(&image);
            view.render(&painter, QPoint(20, 20), QRegion(), QWidget::DrawChildren);
            painter.end();
            const QString name
                = QStringLiteral("%1/card-%2-%3.png")
                      .arg(folder, QString::fromUtf8(shot.name),
                           scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"));
            EXPECT_TRUE(image.save(name));
            // The kind's heading, the message and both texts of the difference, whole on the card.
            EXPECT_TRUE(test::textsDrawnWhole(view, image, QPoint(20, 20),
                                              Mac_SuggestionPopoverView::title(shot.span.type).toUpper()));
            // The card is drawn in the scheme's colours, not the other's.
            const QRect card(QPoint(20, 20), view.size());
            if (scheme == ColorScheme::light)
                light[shot.name] = image;
            else
                EXPECT_GT(test::differingShare(light[shot.name], image, card), 0.5);
            EXPECT_EQ(test::backdropShowThrough(&view, int(Mac_SuggestionPopoverView::cornerRadius)), 0.0);
        }
    }
    // Returns the application to its unforced appearance for the tests that follow.
    Appearance::setForcedColorScheme(std::nullopt);
}

} // namespace
} // namespace quillbox
