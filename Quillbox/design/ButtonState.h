#pragma once

#include <QtGlobal>

namespace quillbox {

// What a button style draws from. hovered, pressed and on run from 0 to 1 so changes can animate;
// on is the style's own flag (isOpen, isActive or isSelected); a button with the keyboard focus
// shows the focus ring.
struct ButtonState {
    bool isEnabled = true;
    qreal hovered = 0;
    qreal pressed = 0;
    qreal on = 0;
    bool hasFocus = false;

    // What a settled state shows, by name: ButtonState::still({.isHovered = true, .isOn = true}).
    struct Settled {
        bool isHovered = false;
        bool isPressed = false;
        bool isOn = false;
        bool isEnabled = true;
        bool hasFocus = false;
    };

    // A settled state, as drawn when no animation runs; resting and enabled unless told otherwise.
    static ButtonState still(Settled settled)
    {
        return {settled.isEnabled, settled.isHovered ? 1.0 : 0.0, settled.isPressed ? 1.0 : 0.0,
                settled.isOn ? 1.0 : 0.0, settled.hasFocus};
    }
    static ButtonState still() { return still(Settled{}); }
    bool operator==(const ButtonState &) const = default;
};

} // namespace quillbox
