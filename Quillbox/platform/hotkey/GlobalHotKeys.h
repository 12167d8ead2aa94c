#pragma once

#include <QObject>
#include <QString>

namespace quillbox {

// The system's global hot keys: a key combination registered here is delivered to the program
// whichever application is in front. Keys are named by the virtual key codes of the program's
// key table (17 is T) and modifiers by the bits command 0x0100, shift 0x0200, option 0x0800 and
// control 0x1000. GUI thread only.
class GlobalHotKeys : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(GlobalHotKeys)

public:
    using HotKeyRef = quint64;

    struct Key {
        quint32 keyCode = 0;
        quint32 modifiers = 0;
        // What the key does, for desktops that list the shortcuts programs hold (the desktop portal's).
        QString description;
    };

    // The outcome of a registration. Failures carry a status number for the log: the X error
    // code of the refused grab (10 when another client holds it) or one of the negative codes.
    struct Registration {
        // Non-zero when registered.
        HotKeyRef ref = 0;
        int status = 0;
    };

    static constexpr int keyNotOnKeyboard = -1;
    // No display server that offers global keys (a Wayland session without X11).
    static constexpr int unavailable = -2;

    ~GlobalHotKeys() override;

    // Whether this session can register global keys at all.
    virtual bool isAvailable() const = 0;
    // Registers the key under the caller's id, which each press of it carries.
    virtual Registration registerHotKey(Key key, quint32 id) = 0;
    // Releasing a reference that is not registered does nothing.
    virtual void unregisterHotKey(HotKeyRef ref) = 0;
    // What the user presses for the registration where the desktop keeps the keys itself and reports
    // them (the desktop portal's shortcuts), in the desktop's words; empty where the registered
    // combination is the key, or until the desktop has said.
    virtual QString triggerDescription(HotKeyRef ref) const;
    // Whether the user may choose a key for the program here: not in a Wayland session whose desktop lets
    // no program own one (its portal has no global shortcuts), where a grab reaches X11 windows alone.
    virtual bool letsProgramsChooseKeys() const;

    // The process-wide hot keys of the session, unless a test installed others: the desktop portal's
    // global shortcuts in a Wayland session whose portal offers them, else grabs on the X display.
    static GlobalHotKeys &shared();
    // Installs hot keys the caller keeps alive; nullptr restores the display's.
    static void setShared(GlobalHotKeys *hotKeys);

Q_SIGNALS:
    // Emitted inside the display's event handling: receivers defer their work.
    void hotKeyPressed(quint32 id);
    // The desktop reported another trigger for the registration.
    void triggerDescriptionChanged(quint64 ref);

protected:
    explicit GlobalHotKeys(QObject *parent = nullptr);
};

} // namespace quillbox
