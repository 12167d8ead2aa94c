#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

#include <optional>

namespace quillbox {

// One global key combination: the virtual key code (17 is T) and the modifier bits.
struct HotkeyCombo {
    static constexpr quint32 commandKey = 0x0100;
    static constexpr quint32 shiftKey = 0x0200;
    static constexpr quint32 optionKey = 0x0800;
    static constexpr quint32 controlKey = 0x1000;

    quint32 keyCode = 0;
    quint32 modifiers = 0;

    // Alt+Shift+T, used whenever nothing valid is stored.
    static HotkeyCombo defaultCombo();

    // The stored text form: the decimal key code, ":", the decimal modifier bits ("17:2560").
    QString textForm() const;
    // The modifiers' and the key's names as a Linux keyboard labels them, joined by "+" ("Alt+Shift+T").
    QString displayText() const;

    bool operator==(const HotkeyCombo &other) const = default;
};

// Reads the text form: exactly two unsigned 32-bit decimal pieces once empty pieces between the
// colons are dropped; anything else gives none.
std::optional<HotkeyCombo> parseHotkeyCombo(const QString &text);
// "Ctrl", "Alt", "Shift", "Super" for control, option, shift and command, in that order.
QStringList hotkeyModifierNames(const HotkeyCombo &combo);
// The key table's name of the code, or "Key <code>".
QString hotkeyKeyName(quint32 keyCode);
// The modifier bits of a key event's modifiers: Meta (the Super key) is command, Alt is option;
// the keypad and group-switch flags are ignored.
quint32 carbonModifiers(Qt::KeyboardModifiers modifiers);

} // namespace quillbox
