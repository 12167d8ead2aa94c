#pragma once

#include "Quillbox/platform/hotkey/GlobalHotKeys.h"
#include "Quillbox/shell/HotkeyCombo.h"

#include <QObject>

#include <optional>

namespace quillbox {

// The owner of the program's one global hot key: it listens for presses, registers the current
// combination and emits hotkeyPressed, the handler's call, on the GUI thread one event-loop turn
// after each press. GUI thread only.
class Mac_GlobalHotkeyService : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_GlobalHotkeyService)

public:
    // The identifier every press of the program's hot key carries.
    static constexpr quint32 hotKeyID = 1;

    // Uses the process-wide hot keys unless given others.
    explicit Mac_GlobalHotkeyService(GlobalHotKeys *hotKeys = nullptr, QObject *parent = nullptr);
    // Unregisters the hot key, stops listening and drops the handler's connections.
    ~Mac_GlobalHotkeyService() override;

    static Mac_GlobalHotkeyService &shared();

    // Whether a handler listens to hotkeyPressed; none until the owner connects one.
    bool hasHandler() const;

    // Starts listening for presses, once.
    void installHandlerIfNeeded();
    // Replaces the registered combination. A failure is logged and leaves no hot key. A combination
    // without command, option or control would take that key from every application, so it is
    // refused the same way.
    void registerHotkey(const HotkeyCombo &combo);
    // Removes the current registration, if any.
    void unregister();

    // The current registration; none while nothing is registered.
    std::optional<GlobalHotKeys::HotKeyRef> hotKeyRef() const;
    bool hasEventHandler() const;

    // What the user presses for the hot key where the desktop chose it and said so (a Wayland desktop's
    // global shortcuts); none where the registered combination is the key.
    std::optional<QString> triggerDescription() const;
    // Whether the user may choose the key: not on a Wayland desktop that lets no program own one.
    bool letsUserChooseKey() const;

Q_SIGNALS:
    // The program's hot key was pressed: what the handler runs.
    void hotkeyPressed();
    // The desktop reported another key for the hot key.
    void triggerDescriptionChanged();

private:
    void handlePress(quint32 id);

    GlobalHotKeys *m_hotKeys;
    std::optional<GlobalHotKeys::HotKeyRef> m_hotKeyRef;
    std::optional<QMetaObject::Connection> m_eventHandler;
};

} // namespace quillbox
