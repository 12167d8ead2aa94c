/*
 * Holds the palette to literal colour values and checks how a light or dark scheme is chosen.
 * Adaptive colours are looked up through function pointers and resolved in both schemes, while
 * fixed colours are compared as fractions of full intensity. The appearance test then feeds window
 * colours and forced schemes to Appearance and resolves the accent through the answer, which joins
 * the two halves. The forced scheme outlives a single widget or test, so the fixture clears it
 * afterwards.
 */
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Appearance.h"

#include <QPalette>
#include <QWidget>
#include <gtest/gtest.h>

using namespace quillbox;

namespace {

// An expected colour in the units the tables use: channels from 0 to 255, opacity from 0 to 1.
struct Rgba {
    int red, green, blue;
    double opacity;
};

void expectColor(const QColor &actual, const Rgba &expected, const char *variant)
{
    SCOPED_TRACE(variant);
    EXPECT_EQ(actual.red(), expected.red);
    EXPECT_EQ(actual.green(), expected.green);
    EXPECT_EQ(actual.blue(), expected.blue);
    // An opacity rounded to 8 bits is off by at most 0.5 / 255, about 0.00196, which this
    // tolerance just covers.
    EXPECT_NEAR(actual.alphaF(), expected.opacity, 0.002);
}

constexpr Rgba white(double opacity)
{
    return {255, 255, 255, opacity};
}

TEST(Palette, AdaptiveColoursHaveTheirDarkAndLightValues)
{
    struct Case {
        const char *name;
        // Points at the accessor rather than holding its colour, so the loop can call it twice and
        // compare the addresses it returns.
        const AdaptiveColor &(*color)();
        Rgba dark;
        Rgba light;
    };
    const Case cases[] = {
        {"hairlineStroke", &Palette::hairlineStroke, white(0.06), {15, 23, 42, 0.06}},
        {"surfaceStroke", &Palette::surfaceStroke, white(0.08), {215, 225, 255, 0.82}},
        {"textPrimary", &Palette::textPrimary, {245, 245, 247, 1}, {15, 23, 42, 1}},
        {"textSecondary", &Palette::textSecondary, {178, 178, 184, 1}, {100, 116, 139, 1}},
        {"glassFill", &Palette::glassFill, {28, 28, 30, 0.5}, white(0.45)},
        {"glassFillAlt", &Palette::glassFillAlt, {28, 28, 30, 0.5}, white(0.45)},
        {"controlFill", &Palette::controlFill, {44, 44, 46, 0.55}, white(0.55)},
        {"cardFill", &Palette::cardFill, {44, 44, 46, 0.55}, white(0.62)},
        {"controlFillHover", &Palette::controlFillHover, {60, 60, 62, 0.65}, white(0.75)},
        {"hoverHighlight", &Palette::hoverHighlight, white(0.08), {15, 23, 42, 0.08}},
        {"rowHighlight", &Palette::rowHighlight, {241, 242, 245, 0.05}, {31, 35, 47, 0.05}},
        {"rowSelection", &Palette::rowSelection, {31, 132, 255, 0.15}, {45, 123, 255, 0.12}},
        {"windowBackground", &Palette::windowBackground, {44, 44, 48, 1}, {246, 247, 250, 1}},
        {"titleBarFill", &Palette::titleBarFill, {45, 43, 54, 0.72}, white(0.42)},
        {"shadowColor", &Palette::shadowColor, {0, 0, 0, 1}, {15, 23, 42, 0.45}},
        {"accent", &Palette::accent, {10, 132, 255, 1}, {0, 122, 255, 1}},
        {"accentText", &Palette::accentText, {120, 180, 255, 1}, {0, 90, 200, 1}},
        {"danger", &Palette::danger, {255, 128, 128, 1}, {190, 18, 60, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectColor(c.color().resolve(ColorScheme::dark), c.dark, "dark");
        expectColor(c.color().resolve(ColorScheme::light), c.light, "light");
        // One shared constant per name.
        EXPECT_EQ(&c.color(), &c.color());
    }
}

TEST(Palette, FixedColoursAreTheSameInBothSchemes)
{
    struct Case {
        const char *name;
        QColor color;
        double red, green, blue;
    };
    const Case cases[] = {
        {"brandGreen", Palette::brandGreen(), 0.396, 0.769, 0.4},
        {"improveTint", Palette::improveTint(), 201 / 255.0, 118 / 255.0, 232 / 255.0},
        {"explainTint", Palette::explainTint(), 61 / 255.0, 184 / 255.0, 245 / 255.0},
        {"nearWhite", Palette::nearWhite(), 250 / 255.0, 250 / 255.0, 250 / 255.0},
        {"nearBlack", Palette::nearBlack(), 41 / 255.0, 42 / 255.0, 47 / 255.0},
        {"amber", Palette::amber(), 0.96, 0.64, 0.16},
        {"deepOrange", Palette::deepOrange(), 0.92, 0.42, 0.12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One 8-bit step is 1 / 255, about 0.0039, so a channel one step off fails. The red of
        // deepOrange even needs finer storage than that: 0.92 rounded to 8 bits is 235 / 255,
        // about 0.9216, which is 0.0016 away.
        EXPECT_NEAR(c.color.redF(), c.red, 0.001);
        EXPECT_NEAR(c.color.greenF(), c.green, 0.001);
        EXPECT_NEAR(c.color.blueF(), c.blue, 0.001);
        EXPECT_EQ(c.color.alpha(), 255);
    }
}

TEST(Palette, GlassFillAndItsLibraryTwinResolveAlike)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark})
        EXPECT_EQ(Palette::glassFill().resolve(scheme), Palette::glassFillAlt().resolve(scheme));
}

class AppearanceTest : public testing::Test
{
protected:
    // Runs after a failed assertion too, so a forced scheme does not leak into later tests.
    void TearDown() override { Appearance::setForcedColorScheme(std::nullopt); }
};

TEST_F(AppearanceTest, TheWindowColourDecidesAndAForcedSchemeWins)
{
    struct Case {
        const char *name;
        QColor window;
        std::optional<ColorScheme> forced;
        ColorScheme expected;
    };
    const Case cases[] = {
        {"light window", QColor(246, 247, 250), std::nullopt, ColorScheme::light},
        {"dark window", QColor(44, 44, 48), std::nullopt, ColorScheme::dark},
        {"mid grey counts as light", QColor(128, 128, 128), std::nullopt, ColorScheme::light},
        {"forced dark over a light window", QColor(246, 247, 250), ColorScheme::dark, ColorScheme::dark},
        {"forced light over a dark window", QColor(20, 20, 20), ColorScheme::light, ColorScheme::light},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set in each round, also to nothing, so a row does not inherit the scheme forced by the
        // one before it.
        Appearance::setForcedColorScheme(c.forced);
        QPalette palette;
        palette.setColor(QPalette::Window, c.window);
        // In the forced rows the expected scheme contradicts the window colour, and it is of()
        // that has to report it. fromPalette is therefore checked only where nothing is forced.
        if (!c.forced) {
            EXPECT_EQ(Appearance::fromPalette(palette), c.expected);
        }
        QWidget widget;
        widget.setPalette(palette);
        EXPECT_EQ(Appearance::of(&widget), c.expected);
        // The accent differs between the schemes, 10, 132, 255 in the dark and 0, 122, 255 in the
        // light, so a wrongly detected scheme shows up here as well.
        EXPECT_EQ(Palette::accent().resolve(Appearance::of(&widget)), Palette::accent().resolve(c.expected));
    }
}

} // namespace
