/*
 * Checks the conversions of a key combination with tables of cases: stored text to value and back,
 * value to display text, key code to key name, and Qt modifiers to the bits the value stores. The
 * stored text is two decimal numbers joined by a colon, key code first, so 0x0A00 is written as
 * 2560. The tests share no state, and a new case is one more row.
 */
#include "Quillbox/shell/HotkeyCombo.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillbox {
namespace {

// The stored text, what it reads as, and the display text of what it reads as.
TEST(HotkeyComboTest, TextFormsReadAndDisplay)
{
    struct Case {
        const char *text;
        std::optional<HotkeyCombo> combo;
        const char *display;
    };
    // 0x0A00 is 0x0800 for Alt plus 0x0200 for Shift, 2560 in decimal. The first four rows must
    // read as this same value.
    const HotkeyCombo optionShiftT{.keyCode = 17, .modifiers = 0x0A00};
    const Case cases[] = {
        {"17:2560", optionShiftT, "Alt+Shift+T"},
        // Empty pieces are dropped.
        {"17::2560", optionShiftT, "Alt+Shift+T"},
        {":17:2560", optionShiftT, "Alt+Shift+T"},
        {"17:2560:", optionShiftT, "Alt+Shift+T"},
        // Names go Ctrl, Alt, Shift, Super whatever the bits; no modifier shows the key alone.
        {"0:6912", HotkeyCombo{.keyCode = 0, .modifiers = 0x1B00}, "Ctrl+Alt+Shift+Super+A"},
        {"17:0", HotkeyCombo{.keyCode = 17, .modifiers = 0}, "T"},
        {"49:768", HotkeyCombo{.keyCode = 49, .modifiers = 0x0300}, "Shift+Super+Space"},
        {"50:2048", HotkeyCombo{.keyCode = 50, .modifiers = 0x0800}, "Alt+Key 50"},
        // Bits outside the four modifiers are kept but add no name.
        {"53:4097", HotkeyCombo{.keyCode = 53, .modifiers = 0x1001}, "Ctrl+Esc"},
        {"4294967295:256", HotkeyCombo{.keyCode = 4294967295u, .modifiers = 0x0100}, "Super+Key 4294967295"},
        {"17", std::nullopt, ""},
        {"17:2560:1", std::nullopt, ""},
        {"17:x", std::nullopt, ""},
        {"-1:0", std::nullopt, ""},
        {"+1:0", std::nullopt, ""},
        {" 17:2560", std::nullopt, ""},
        {"4294967296:0", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.text);
        const std::optional<HotkeyCombo> combo = parseHotkeyCombo(QString::fromUtf8(testCase.text));
        EXPECT_EQ(combo, testCase.combo);
        // A refused text leaves the optional empty, so there is nothing to dereference and the
        // row's empty display text goes unused.
        if (combo) {
            EXPECT_EQ(combo->displayText(), QString::fromUtf8(testCase.display));
        }
    }
}

TEST(HotkeyComboTest, KeyNamesComeFromTheKeyTable)
{
    struct Case {
        quint32 keyCode;
        const char *name;
    };
    // The codes follow neither letters nor digits: 0 is A, while the digit 0 has code 29. Code 50
    // has no name and falls back to its number.
    const Case cases[] = {
        {0, "A"},    {6, "Z"},          {29, "0"},   {25, "9"},   {49, "Space"}, {36, "Return"},
        {48, "Tab"}, {51, "Backspace"}, {53, "Esc"}, {122, "F1"}, {111, "F12"},  {50, "Key 50"},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.keyCode);
        EXPECT_EQ(hotkeyKeyName(testCase.keyCode), QString::fromUtf8(testCase.name));
    }
}

TEST(HotkeyComboTest, DefaultIsOptionShiftTAndWritesItsTextForm)
{
    EXPECT_EQ(HotkeyCombo::defaultCombo(), (HotkeyCombo{.keyCode = 17, .modifiers = 0x0A00}));
    EXPECT_EQ(HotkeyCombo::defaultCombo().textForm(), QStringLiteral("17:2560"));
    // Writes and reads back 0x1000 + 0x0800 + 0x0200 + 0x0100, so a modifier lost in either
    // direction breaks the equality.
    EXPECT_EQ(parseHotkeyCombo(HotkeyCombo{.keyCode = 50, .modifiers = 0x1B00}.textForm()),
              (HotkeyCombo{.keyCode = 50, .modifiers = 0x1B00}));
}

TEST(HotkeyComboTest, KeyEventModifiersBecomeModifierBits)
{
    struct Case {
        Qt::KeyboardModifiers modifiers;
        quint32 bits;
    };
    // The single modifiers pin one bit apiece; the combined rows then show that the bits are
    // joined, 0x0800 | 0x0200 giving 0x0A00.
    const Case cases[] = {
        {Qt::MetaModifier, 0x0100},
        {Qt::ShiftModifier, 0x0200},
        {Qt::AltModifier, 0x0800},
        {Qt::ControlModifier, 0x1000},
        {Qt::AltModifier | Qt::ShiftModifier, 0x0A00},
        {Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier, 0x1B00},
        // Keypad and group switch are ignored.
        {Qt::KeypadModifier | Qt::GroupSwitchModifier, 0},
        {Qt::KeypadModifier | Qt::ControlModifier, 0x1000},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.bits);
        EXPECT_EQ(carbonModifiers(testCase.modifiers), testCase.bits);
    }
}

} // namespace
} // namespace quillbox
