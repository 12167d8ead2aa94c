#pragma once

#include <QPoint>

#include <optional>

namespace quillbox {

// Synthesized keyboard and pointer events, delivered to whatever holds the keyboard focus and lies
// under the pointer, as if the user had typed or clicked. GUI thread only.
class InputEvents
{
public:
    // X keysyms; a Latin-1 letter's keysym is its code ('c' is 0x63).
    static constexpr quint32 keysymBackSpace = 0xff08;

    struct Key {
        // An X keysym, typed through the current keyboard map.
        quint32 keysym = 0;
        bool control = false;
        bool shift = false;
        bool operator==(const Key &other) const = default;
    };

    // The window that has the keyboard: the window manager's active window, with the process it
    // belongs to when the window tells it.
    struct KeyWindow {
        quint64 window = 0;
        std::optional<qint64> processId;
        bool operator==(const KeyWindow &other) const = default;
    };

    virtual ~InputEvents();

    // A press and a release of the key with its modifiers held. False when the key is on no key of
    // the current map, or no display takes events.
    virtual bool postKey(const Key &key) = 0;
    // A left-button press and release at a global point in device pixels, with Shift held when asked.
    virtual bool postClick(QPoint point, bool shift) = 0;
    // Where a key posted now would go; none when no window is active or no display is known.
    virtual std::optional<KeyWindow> activeWindow() = 0;

    // The process-wide events: the display's unless a test installed others.
    static InputEvents &shared();
    // Installs events the caller keeps alive; nullptr restores the display's.
    static void setShared(InputEvents *events);
};

} // namespace quillbox
