#pragma once

#include "Quillbox/platform/hotkey/GlobalHotKeys.h"

#include <QAbstractNativeEventFilter>

#include <map>
#include <optional>
#include <span>

struct xcb_connection_t;

namespace quillbox {

// Global hot keys as passive key grabs on every root window of the program's own X connection.
// A grab is made for each combination of NumLock and CapsLock, so the key works whatever the lock
// state; presses come through a native event filter on the GUI thread and are not passed on to
// the program's windows. A change of the keyboard map grabs every key again under its new code.
class X11GlobalHotKeys : public GlobalHotKeys, public QAbstractNativeEventFilter
{
    Q_OBJECT
    Q_DISABLE_COPY(X11GlobalHotKeys)

public:
    enum class Session {
        X11,
        // Xwayland in a Wayland session whose desktop offers no global shortcuts: the grabs see the keys
        // only while an X11 window has the focus.
        WaylandWithoutGlobalShortcuts,
    };

    explicit X11GlobalHotKeys(Session session = Session::X11, QObject *parent = nullptr);
    ~X11GlobalHotKeys() override;

    bool isAvailable() const override;
    Registration registerHotKey(Key key, quint32 id) override;
    void unregisterHotKey(HotKeyRef ref) override;
    bool letsProgramsChooseKeys() const override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Grab {
        Key key;
        quint32 id = 0;
        // The X key code and modifier mask the key is grabbed with at present.
        quint8 keycode = 0;
        quint16 modifiers = 0;
        bool held = false;
    };

    static xcb_connection_t *connection();
    // Grabs the key under the current keyboard map; 0 or the failure's status.
    int grabKey(Grab &grab);
    // Lets go of the key's grabs with the given lock modifiers.
    void ungrabKey(const Grab &grab, std::span<const quint16> locks);
    void regrabAll();
    void installFilterOnce();

    Session m_session;
    std::map<HotKeyRef, Grab> m_grabs;
    HotKeyRef m_nextRef = 1;
    bool m_filterInstalled = false;
    bool m_regrabPending = false;
    // The modifier bit NumLock sets under the current map, and the first event code of XKB.
    quint16 m_numLockMask = 0;
    std::optional<quint8> m_xkbFirstEvent;
};

} // namespace quillbox
