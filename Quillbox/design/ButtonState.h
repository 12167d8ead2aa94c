#pragma once

#include <QtGlobal>

namespace quillbox {

// What a button style draws from. hovered, pressed and on run from 0 to 1 so changes can animate;
// on is the style's own flag (isOpen, isActive or isSelected).
struct ButtonState {
    bool isEnabled = true;
    qreal hovered = 0;
    qreal pressed = 0;
    qreal on = 0;

    // A settled state, as drawn when no animation runs.
    static ButtonState still(bool hovered, bool pressed, bool on = false, bool enabled = true)
    {
        return {enabled, hovered ? 1.0 : 0.0, pressed ? 1.0 : 0.0, on ? 1.0 : 0.0};
    }
    bool operator==(const ButtonState &) const = default;
};

} // namespace quillbox
