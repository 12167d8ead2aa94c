#pragma once

#include <QString>
#include <QStringList>

namespace quillbox::test {

// A keyboard of the Wayland test session's compositor: keys pressed through mutter's remote-desktop
// interface (org.gnome.Mutter.RemoteDesktop) go the road a real keyboard's do, to whichever client the
// compositor gives them, Wayland or X11 alike. xdotool's XTest, by contrast, reaches Xwayland alone.
// The remote-desktop session lives as long as this object and the test's bus connection; the focused
// window has the keyboard once the object is made.
class CompositorKeyboard
{
public:
    CompositorKeyboard();
    ~CompositorKeyboard();
    CompositorKeyboard(const CompositorKeyboard &) = delete;
    CompositorKeyboard &operator=(const CompositorKeyboard &) = delete;

    // Whether the session started; otherwise error() says why.
    bool isReady() const { return !m_session.isEmpty(); }
    QString error() const { return m_error; }

    // Presses the keys of a combination in order and lets go of them in reverse, as a hand does.
    // The combination is named as xdotool names one: "shift+alt+t", "ctrl+Return", "Escape", "F5".
    // False when a key has no name here or the compositor refused a key.
    bool press(const QString &combination);

private:
    bool notify(quint32 keysym, bool pressed);

    QString m_session;
    QString m_error;
};

} // namespace quillbox::test
