/*
 * Tests button styles by painting them alone into a transparent image and reading pixels back, and
 * by asking which foreground they give a label in a given state. Another test holds the layer
 * cache against direct painting. The StyledButton tests send mouse, key, enter and leave events to
 * a live widget and check its hit area, state, accessible name and focus. Animation matters for
 * live buttons only: the style tests use settled states, and a button that is not on screen takes
 * a new state at once.
 */
#include "Quillbox/design/LayerCache.h"
#include "Quillbox/design/Mac_AlternativeChipStyle.h"
#include "Quillbox/design/Mac_AppMenuButtonStyle.h"
#include "Quillbox/design/Mac_GlassButtonStyle.h"
#include "Quillbox/design/Mac_GlassIconButtonStyle.h"
#include "Quillbox/design/Mac_IconButtonStyle.h"
#include "Quillbox/design/Mac_LanguagePillButtonStyle.h"
#include "Quillbox/design/Mac_PanelCloseButtonStyle.h"
#include "Quillbox/design/Mac_ToolPillButtonStyle.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"
#include "Quillbox/design/StyledButton.h"

#include "support/MessageRecorder.h"
#include "support/SpinUntil.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quillbox;

namespace {

// Has the same measures as the primary style below, so differences between their images come from
// the variant. A radius of 14 is half the height of 28, which makes the ends half circles.
const Mac_GlassButtonStyle glassDefault({.height = 28, .horizontalPadding = 12, .fontSize = 12, .cornerRadius = 14},
                                        Mac_GlassButtonVariant::defaultVariant);
const Mac_GlassButtonStyle glassPrimary({.height = 28, .horizontalPadding = 12, .fontSize = 12, .cornerRadius = 14},
                                        Mac_GlassButtonVariant::primary);

// The style drawn alone on transparency, 120 x 28, with an empty label so only the control's own layers show.
QImage render(const ButtonStyle &style, const ButtonState &state, QSize size = {120, 28},
              ColorScheme scheme = ColorScheme::light)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Starting from full transparency, the alpha read from a pixel is what the style itself
    // painted there.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    style.paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), state, scheme, ButtonLabel());
    return image;
}

TEST(ButtonStyles, DisabledGlassButtonsFadeAndNeverShrink)
{
    const QImage enabled = render(glassPrimary, ButtonState::still());
    const QImage disabled = render(glassPrimary, ButtonState::still({.isEnabled = false}));
    const QImage disabledPressed = render(glassPrimary, ButtonState::still({.isPressed = true, .isEnabled = false}));
    const QImage pressed = render(glassPrimary, ButtonState::still({.isPressed = true}));
    // Nothing lies behind the button, so the ratio of the two alphas is the fade itself, 0.4. The
    // tolerance takes up the rounding to 8 bits.
    EXPECT_NEAR(qAlpha(disabled.pixel(60, 14)) / double(qAlpha(enabled.pixel(60, 14))), 0.4, 0.01);
    // Whole images are compared: a disabled button ignores the press completely, including its
    // scale.
    EXPECT_EQ(disabledPressed, disabled);
    // Pressed and enabled: scaled to 0.97 about the centre, so the left edge column is bare.
    EXPECT_GT(qAlpha(enabled.pixel(1, 14)), 200);
    // A width of 120 at 0.97 loses 1.8 pixels on each side. Column 1 spans 1 to 2, so about a
    // fifth of it stays covered, an alpha near 51.
    EXPECT_LT(qAlpha(pressed.pixel(1, 14)), 60);
}

TEST(ButtonStyles, PrimaryBrightensUnderThePointerAndNotWhileHeld)
{
    const QRgb resting = render(glassPrimary, ButtonState::still()).pixel(60, 14);
    const QRgb hovered = render(glassPrimary, ButtonState::still({.isHovered = true})).pixel(60, 14);
    // Both flags are set here because a pointer that holds a button is also over it; the press has
    // to cancel the brightening.
    const QRgb held = render(glassPrimary, ButtonState::still({.isHovered = true, .isPressed = true})).pixel(60, 14);
    EXPECT_GT(qGray(hovered), qGray(resting));
    EXPECT_EQ(held, resting);
}

TEST(ButtonStyles, DefaultGlassShowsItsLayerWhileHoveredOrHeld)
{
    const QRgb resting = render(glassDefault, ButtonState::still()).pixel(60, 14);
    const QRgb hovered = render(glassDefault, ButtonState::still({.isHovered = true})).pixel(60, 14);
    // Held without being hovered, so the press alone must bring up the same layer. The sample is
    // the centre, which a scale about the centre does not move.
    const QRgb held = render(glassDefault, ButtonState::still({.isPressed = true})).pixel(60, 14);
    EXPECT_NE(hovered, resting);
    EXPECT_EQ(held, hovered);
}

TEST(ButtonStyles, ForegroundFollowsTheState)
{
    struct Case {
        const char *name;
        // A reference keeps the derived style intact, where a copy as ButtonStyle would slice it.
        // The styles must therefore be declared ahead of the table and outlive it.
        const ButtonStyle &style;
        ButtonState state;
        QColor expected;
    };
    const QColor primary = Palette::textPrimary().resolve(ColorScheme::light);
    // Gives the primary text colour at some opacity, which is how most rows express resting,
    // highlighted and disabled labels.
    const auto at = [&primary](double opacity) { return withOpacity(primary, opacity); };
    const Mac_IconButtonStyle icon({.size = 28, .cornerRadius = 6, .iconSize = 14});
    const Mac_AppMenuButtonStyle menu(false);
    const Mac_GlassIconButtonStyle glassIcon({.size = 32, .cornerRadius = 16});
    const Mac_ToolPillButtonStyle improve(Mac_ToolPillTone::improve, false);
    const Mac_PanelCloseButtonStyle close;
    // Rows with several inputs show which one wins. The disabled icon button is hovered too and
    // still gets 0.4, not 1. The menu and the improve pill are built with their open or active
    // flag false, yet isOn in the state is enough to highlight them.
    const Case cases[] = {
        {"icon button resting", icon, ButtonState::still(), at(0.7)},
        {"icon button hovered", icon, ButtonState::still({.isHovered = true}), at(1)},
        {"icon button disabled", icon, ButtonState::still({.isHovered = true, .isEnabled = false}), at(0.4)},
        {"app menu resting", menu, ButtonState::still(), at(0.7)},
        {"app menu open", menu, ButtonState::still({.isOn = true}), at(1)},
        {"app menu disabled", menu, ButtonState::still({.isEnabled = false}), at(0.35)},
        {"glass icon resting", glassIcon, ButtonState::still(), at(0.7)},
        {"glass icon held", glassIcon, ButtonState::still({.isPressed = true}), at(1)},
        {"glass default", glassDefault, ButtonState::still(), at(0.92)},
        {"glass primary", glassPrimary, ButtonState::still(), QColor(Qt::white)},
        {"tool pill inactive", improve, ButtonState::still({.isHovered = true}), Palette::improveTint()},
        {"tool pill active", improve, ButtonState::still({.isOn = true}), QColor(Qt::white)},
        {"panel close resting", close, ButtonState::still(), Palette::textSecondary().resolve(ColorScheme::light)},
        {"panel close hovered", close, ButtonState::still({.isHovered = true}), primary},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QColor actual = c.style.labelEnvironment(c.state, ColorScheme::light).foreground;
        // rgb() leaves the alpha out, so colour is compared exactly and opacity apart, within
        // about half of an 8-bit step.
        EXPECT_EQ(actual.rgb(), c.expected.rgb());
        EXPECT_NEAR(actual.alphaF(), c.expected.alphaF(), 0.002);
    }
}

TEST(ButtonStyles, DisabledIconButtonKeepsItsHoverBackgroundButNotItsPressScale)
{
    // This style is drawn without a label, so the pixels sampled below show only its background
    // square.
    const Mac_IconButtonStyle icon({.size = 28, .cornerRadius = 6, .iconSize = 14});
    const QImage hovered = render(icon, ButtonState::still({.isHovered = true, .isEnabled = false}), {28, 28});
    const QImage held
        = render(icon, ButtonState::still({.isHovered = true, .isPressed = true, .isEnabled = false}), {28, 28});
    const QImage resting = render(icon, ButtonState::still({.isEnabled = false}), {28, 28});
    EXPECT_EQ(qAlpha(resting.pixel(14, 3)), 0);
    // 0.08 of 255 is about 20 and the held fill of 0.10 about 26. A tolerance of 2 keeps the two
    // apart, and a fade of the disabled background would fall outside it.
    EXPECT_NEAR(qAlpha(hovered.pixel(14, 3)), 0.08 * 255, 2);
    // Held: the 0.10 fill, and the square still reaches its edge row.
    EXPECT_NEAR(qAlpha(held.pixel(14, 0)), 0.10 * 255, 2);
}

TEST(ButtonStyles, ToolPillsAreBareAtRestAndFilledWhenActive)
{
    const Mac_ToolPillButtonStyle resting(Mac_ToolPillTone::improve, false);
    const QImage bare = render(resting, ButtonState::still(), {90, 28});
    // Looks at the whole middle row, since an outline or the ends of a fill could show away from
    // the centre. The assertion stops at the first painted pixel instead of reporting up to 90.
    for (int x = 0; x < bare.width(); ++x)
        ASSERT_EQ(qAlpha(bare.pixel(x, 14)), 0) << x;
    const QImage hovered = render(resting, ButtonState::still({.isHovered = true}), {90, 28});
    EXPECT_GT(qAlpha(hovered.pixel(45, 14)), 0);
    // The active fill is checked with and without the pointer, as hovering must not take it away
    // or make it translucent.
    for (const bool hover : {false, true}) {
        SCOPED_TRACE(hover);
        const QImage active = render(Mac_ToolPillButtonStyle(Mac_ToolPillTone::improve, true),
                                     ButtonState::still({.isHovered = hover, .isOn = true}), {90, 28});
        // The two points mirror each other about the centre (45, 14), near opposite corners but
        // inside the rounded ends, so they catch the gradient close to its start and its end.
        const QColor topLeading = active.pixelColor(16, 3), bottomTrailing = active.pixelColor(74, 25);
        // hueF runs from 0 to 1, so 280 degrees is 0.778 and 265 degrees 0.736. The tolerance of
        // 0.03 is about 11 degrees, because the samples lie a little way in from the ends.
        EXPECT_NEAR(topLeading.hueF(), 280.0 / 360, 0.03);
        EXPECT_NEAR(bottomTrailing.hueF(), 265.0 / 360, 0.03);
        EXPECT_EQ(topLeading.alpha(), 255);
    }
    const QImage explain = render(Mac_ToolPillButtonStyle(Mac_ToolPillTone::explain, true),
                                  ButtonState::still({.isOn = true}), {90, 28});
    // Only the direction of this gradient is fixed: towards the bottom trailing corner the hue
    // rises and the brightness falls.
    EXPECT_LT(explain.pixelColor(16, 3).hueF(), explain.pixelColor(74, 25).hueF());
    EXPECT_GT(explain.pixelColor(16, 3).valueF(), explain.pixelColor(74, 25).valueF());
}

TEST(ButtonStyles, SelectedChipKeepsTheAccentWhileHeld)
{
    const Mac_AlternativeChipStyle selected(true);
    const QColor accentFill = render(selected, ButtonState::still({.isOn = true}), {100, 28}).pixelColor(50, 14);
    const QColor heldFill
        = render(selected, ButtonState::still({.isHovered = true, .isPressed = true, .isOn = true}), {100, 28})
              .pixelColor(50, 14);
    // Exact equality: neither the hover nor the press layer may show over the accent of a selected
    // chip.
    EXPECT_EQ(heldFill, accentFill);
    const QColor foreground
        = selected
              .labelEnvironment(ButtonState::still({.isHovered = true, .isPressed = true, .isOn = true}),
                                ColorScheme::dark)
              .foreground;
    // Checked in the dark scheme, where the label must likewise ignore hover and press and stay in
    // the colour meant for the accent.
    EXPECT_EQ(foreground, Palette::accentText().resolve(ColorScheme::dark));
}

TEST(LayerCache, ACachedLayerLandsWhereDirectPaintingWould)
{
    // Used for both the direct and the cached drawing. Fill and outline are translucent, so a
    // layer painted twice or blurred by resampling would show in the alpha.
    const auto draw = [](QPainter &painter, const QRectF &rect) {
        painter.fillPath(Shapes::roundedRect(rect, 9), QColor(20, 120, 250, 140));
        Shapes::strokeInside(painter, rect, 9, QColor(0, 0, 0, 90));
    };
    for (const qreal scale : {1.0, 2.0}) {
        // Fractional origins are the hard part. With the translation below, (10.25, 6.5) at scale
        // 2 starts at device position (24.5, 15), half a pixel off in x, and a cached layer has to
        // reproduce the edges this gives.
        for (const QPointF origin : {QPointF(10, 6), QPointF(10.25, 6.5), QPointF(3.75, 2.4)}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2,%3").arg(scale).arg(origin.x()).arg(origin.y()).toStdString());
            // The size is in device pixels, and the ratio set next lets both painters work in the
            // same logical coordinates at either scale.
            QImage direct(QSize(80, 40) * scale, QImage::Format_ARGB32_Premultiplied);
            direct.setDevicePixelRatio(scale);
            direct.fill(Qt::transparent);
            // Copies size, ratio and cleared pixels before anything is drawn.
            QImage cached = direct;
            const QRectF rect(origin, QSizeF(50, 24));
            {
                // The inner block ends this painter, and with it the drawing, before the pixels
                // are read.
                QPainter painter(&direct);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.translate(2, 1);
                draw(painter, rect);
            }
            // Paints twice so that the second pass can use a layer kept from the first. The image
            // is cleared each time, and the comparison sees the second result.
            for (int pass = 0; pass < 2; ++pass) {
                cached.fill(Qt::transparent);
                QPainter painter(&cached);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.translate(2, 1);
                LayerCache::paint(painter, rect, QStringLiteral("test-layer"), draw);
            }
            // Keeps the largest difference in alpha over all pixels, so one misplaced edge is
            // enough to fail.
            int worst = 0;
            for (int y = 0; y < direct.height(); ++y)
                for (int x = 0; x < direct.width(); ++x)
                    worst = std::max(worst, std::abs(qAlpha(direct.pixel(x, y)) - qAlpha(cached.pixel(x, y))));
            // The same pixels, up to rounding.
            EXPECT_LE(worst, 2);
        }
    }
}

TEST(StyledButton, ARoundGlassIconButtonIsHitAnywhereInsideItsCircle)
{
    StyledButton button(Mac_GlassIconButtonStyle({.size = 32, .cornerRadius = 16}),
                        ButtonLabel().symbol(QStringLiteral("arrow.left.arrow.right")));
    button.resize(button.sizeHint());
    // The click positions below assume this size, with the circle's centre at (16, 16) and a
    // radius of 16.
    ASSERT_EQ(button.size(), QSize(32, 32));
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    // Sends the press and release straight to the button, without a window on screen. Delivery is
    // immediate, so the count can be checked right after. The release carries no held buttons,
    // since the left one has just gone up.
    const auto click = [&button](QPoint point) {
        QMouseEvent press(QEvent::MouseButtonPress, point, button.mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&button, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, point, button.mapToGlobal(point), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(&button, &release);
    };
    // (1, 1) is about 21 from the centre, inside the widget's square but outside the circle, so it
    // does nothing. The two points after it are 12 away and count, although they are well off the
    // centre.
    click({1, 1});
    EXPECT_EQ(clicks, 0);
    click({4, 16});
    EXPECT_EQ(clicks, 1);
    click({16, 28});
    EXPECT_EQ(clicks, 2);
}

TEST(StyledButton, AnOpenFlagComesFromTheStyleAndAnimatesWhenShown)
{
    StyledButton pill(Mac_LanguagePillButtonStyle(false), ButtonLabel().text(QStringLiteral("English")));
    EXPECT_EQ(pill.buttonState().on, 0.0);
    pill.setButtonStyle(Mac_LanguagePillButtonStyle(true));
    // Not on screen: settles at once.
    EXPECT_EQ(pill.buttonState().on, 1.0);
    pill.show();
    pill.setButtonStyle(Mac_LanguagePillButtonStyle(false));
    // On screen the change to closed is animated. No event has been processed since the call, so
    // the value is still above 0 and has not jumped.
    EXPECT_GT(pill.buttonState().on, 0.0);
    pill.setEnabled(false);
    EXPECT_FALSE(pill.buttonState().isEnabled);
}

TEST(StyledButton, ADisabledButtonStillFollowsThePointer)
{
    QWidget window;
    // The window is the parent and owns the button, so nothing deletes it here.
    auto *button = new StyledButton(Mac_IconButtonStyle({.size = 28, .cornerRadius = 6, .iconSize = 14}),
                                    ButtonLabel().symbol(QStringLiteral("xmark")), &window);
    // Disabling the window disables the button inside it, without a call on the button itself.
    window.setEnabled(false);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(button, &enter);
    // Hovering reaches 1 at once because the window is not shown. The state follows the pointer
    // even though isEnabled is false, which the disabled icon style needs for its hover
    // background.
    EXPECT_EQ(button->buttonState().hovered, 1.0);
    EXPECT_FALSE(button->buttonState().isEnabled);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_EQ(button->buttonState().hovered, 0.0);
}

TEST(StyledButton, ScreenReadersHearTheLabelOrTheNameAHostGives)
{
    struct Case {
        const char *name;
        ButtonLabel label;
        QString givenName;
        QString heard;
    };
    // Symbols add nothing to the name. Texts are trimmed and joined with one space: "English" and
    // " (US) " give "English (US)".
    const Case cases[] = {
        {"text after a symbol",
         ButtonLabel().symbol(QStringLiteral("clipboard")).text(QStringLiteral("Paste")),
         {},
         QStringLiteral("Paste")},
        {"several texts",
         ButtonLabel().text(QStringLiteral("English")).text(QStringLiteral(" (US) ")),
         {},
         QStringLiteral("English (US)")},
        {"symbols alone, named by the host", ButtonLabel().symbol(QStringLiteral("xmark")), QStringLiteral("Close"),
         QStringLiteral("Close")},
        {"the host's name wins over the label", ButtonLabel().text(QStringLiteral("Explain")),
         QStringLiteral("Explain - chat with AI"), QStringLiteral("Explain - chat with AI")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StyledButton button(
            Mac_GlassButtonStyle({.height = 28, .horizontalPadding = 12, .fontSize = 12, .cornerRadius = 14},
                                 Mac_GlassButtonVariant::defaultVariant),
            c.label);
        // A name is set only where the case has one, so the other rows test the name taken from
        // the label alone.
        if (!c.givenName.isEmpty())
            button.setAccessibleName(c.givenName);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&button);
        ASSERT_TRUE(accessible);
        EXPECT_EQ(accessible->role(), QAccessible::Button);
        EXPECT_EQ(accessible->text(QAccessible::Name), c.heard);
        EXPECT_TRUE(accessible->state().focusable);
    }
}

TEST(StyledButton, ANameTakenFromTheLabelFollowsItAndAGivenOneStays)
{
    StyledButton taken(Mac_LanguagePillButtonStyle(false), ButtonLabel().text(QStringLiteral("English")));
    // The label is replaced after construction, so the name cannot be fixed once when the button
    // is made.
    taken.setLabel(ButtonLabel().text(QStringLiteral("German")));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&taken)->text(QAccessible::Name), QStringLiteral("German"));

    StyledButton given(Mac_LanguagePillButtonStyle(false), ButtonLabel().text(QStringLiteral("English")));
    // The name is given before the label changes; from then on a new label must not overwrite it.
    given.setAccessibleName(QStringLiteral("Source language"));
    given.setLabel(ButtonLabel().text(QStringLiteral("German")));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&given)->text(QAccessible::Name),
              QStringLiteral("Source language"));
}

TEST(StyledButton, ASymbolOnlyButtonShownWithoutANameIsReported)
{
    const Mac_IconButtonStyle style({.size = 28, .cornerRadius = 6, .iconSize = 14});
    // Has to exist before the buttons are shown in order to catch what they report.
    const test::MessageRecorder messages;
    StyledButton named(style, ButtonLabel().symbol(QStringLiteral("xmark")));
    // The name is set after construction but before showing. That no message comes shows that the
    // check waits until the button is shown, which leaves the host time to name it.
    named.setAccessibleName(QStringLiteral("Close"));
    named.show();
    EXPECT_EQ(messages.messages(), QStringList());
    StyledButton nameless(style, ButtonLabel().symbol(QStringLiteral("xmark")));
    nameless.show();
    // The recorder still covers both buttons, so a count of one means that only the nameless one
    // was reported.
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_TRUE(messages.messages().first().contains(QStringLiteral("needs an accessible name")));
}

TEST(StyledButton, TabReachesItAndAClickLeavesTheFocusWhereItWas)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    auto *button = new StyledButton(
        Mac_GlassButtonStyle({.height = 28, .horizontalPadding = 12, .fontSize = 12, .cornerRadius = 14},
                             Mac_GlassButtonVariant::primary),
        ButtonLabel().text(QStringLiteral("Translate")), &window);
    layout->addWidget(field);
    layout->addWidget(button);
    window.show();
    window.activateWindow();
    // A widget has keyboard focus only while its window is active, and activation may take a few
    // turns of the event loop. Without it the focus checks below would mean nothing, hence the
    // assertion.
    ASSERT_TRUE(test::spinUntil([&] { return window.isActiveWindow(); }));
    field->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(field->hasFocus());

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), button->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), button->mapToGlobal(QPointF(10, 10)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &release);
    // The button accepts focus from the keyboard but not from the mouse, so the field keeps its
    // caret after a click.
    EXPECT_TRUE(field->hasFocus());
    EXPECT_FALSE(button->buttonState().hasFocus);

    // Tab is sent to the field, which has the focus, and moves it to the next widget in the tab
    // chain. That chain follows the order of creation, so the button must be created after the
    // field.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &tab);
    EXPECT_TRUE(button->hasFocus());
    EXPECT_TRUE(button->buttonState().hasFocus);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(button)->state().focused);

    int clicks = 0;
    // Connected only now, after the mouse click above, so the count of one belongs to the space
    // bar alone.
    QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(button, &space);
    // A Qt button goes down when space is pressed and clicks when it is released, so both events
    // are needed.
    QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(button, &spaceUp);
    EXPECT_EQ(clicks, 1);
}

TEST(StyledButton, TheFocusRingFollowsTheOutlineInTheAccentColour)
{
    struct Case {
        const char *name;
        const ButtonStyle &style;
        QSize size;
        // A point of the accent line on the edge, one of the window-coloured line inside it, and the
        // corner outside the rounded outline, which the ring leaves as it was.
        QPoint onAccent;
        QPoint onInnerLine;
        QPoint outside;
    };
    const Mac_IconButtonStyle icon({.size = 28, .cornerRadius = 6, .iconSize = 14});
    // Sizes match the styles' own height or side, which puts row 0 on the edge and row 2 on the
    // inner line. The corner (0, 0) lies outside the outline for both radii, 14 and 6.
    const Case cases[] = {
        {"quiet glass button", glassDefault, {120, 28}, {60, 0}, {60, 2}, {0, 0}},
        {"accent glass button", glassPrimary, {120, 28}, {60, 0}, {60, 2}, {0, 0}},
        {"icon button", icon, {28, 28}, {14, 0}, {14, 2}, {0, 0}},
    };
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
            // The two images differ only in the focus flag, so any change between them is the
            // ring.
            const QImage plain = render(c.style, ButtonState::still(), c.size, scheme);
            const QImage focused = render(c.style, ButtonState::still({.hasFocus = true}), c.size, scheme);
            const QColor accent = Palette::accent().resolve(scheme);
            const QColor edge = focused.pixelColor(c.onAccent);
            // Compares the hue in degrees with some room, because the edge pixel can blend the
            // ring with what is beneath it.
            EXPECT_LT(std::abs(edge.hue() - accent.hue()), 12) << edge.name().toStdString();
            EXPECT_GT(edge.alpha(), 200);
            // On a button that is accent-coloured itself, the edge check alone would not prove
            // that a ring is there; the changed inner line does.
            EXPECT_NE(focused.pixel(c.onInnerLine), plain.pixel(c.onInnerLine));
            // A ring drawn as a plain rectangle would colour this corner.
            EXPECT_EQ(focused.pixel(c.outside), plain.pixel(c.outside));
        }
    }
}

} // namespace
