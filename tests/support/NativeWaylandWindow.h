#pragma once

#include <QProcess>
#include <QString>

namespace quillbox::test {

// A GTK 3 window with an entry, running as a native Wayland client of the test session's compositor
// (GDK_BACKEND=wayland), and what it said: "ready wayland" once shown, "focus in" and "focus out" as it
// gains and loses the keyboard, "key <name>" for each key pressed in it. The window is focused by the
// compositor when it opens, once the seat has a keyboard (make a CompositorKeyboard first).
class NativeWaylandWindow
{
public:
    explicit NativeWaylandWindow(const QString &title);
    ~NativeWaylandWindow();
    NativeWaylandWindow(const NativeWaylandWindow &) = delete;
    NativeWaylandWindow &operator=(const NativeWaylandWindow &) = delete;

    bool printed(const QString &line) const;
    // Whether its last word on the keyboard was "focus in".
    bool hasFocus() const;
    QString output() const { return m_output; }

private:
    QProcess m_process;
    QString m_output;
};

} // namespace quillbox::test
