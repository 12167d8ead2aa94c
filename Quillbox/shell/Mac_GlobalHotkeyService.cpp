/*
 * Ties one hot key registration to one signal. registerHotkey asks GlobalHotKeys for the key and
 * keeps the returned reference, which marks the service as registered and is needed to unregister.
 * Presses arrive separately, through the connection made by installHandlerIfNeeded; registerHotkey
 * doesn't make it, so both calls are needed before hotkeyPressed can fire. handlePress then passes
 * a press on through the main queue.
 */
#include "Quillbox/shell/Mac_GlobalHotkeyService.h"

#include "Quillbox/platform/concurrency/MainQueue.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QPointer>

namespace quillbox {

namespace {
Q_LOGGING_CATEGORY(lcGlobalHotkey, "QuillboxMac.GlobalHotkey")
}

Mac_GlobalHotkeyService::Mac_GlobalHotkeyService(GlobalHotKeys *hotKeys, QObject *parent)
    : QObject(parent)
    , m_hotKeys(hotKeys ? hotKeys : &GlobalHotKeys::shared())
{
    // The signal names the registration it concerns. An empty m_hotKeyRef equals no reference, so
    // nothing is passed on while no key is registered.
    connect(m_hotKeys, &GlobalHotKeys::triggerDescriptionChanged, this, [this](GlobalHotKeys::HotKeyRef ref) {
        if (m_hotKeyRef == ref)
            Q_EMIT triggerDescriptionChanged();
    });
}

Mac_GlobalHotkeyService::~Mac_GlobalHotkeyService()
{
    // Uses m_hotKeys, which is a plain pointer, so the hot keys object must outlive this service.
    unregister();
    if (m_eventHandler)
        disconnect(*m_eventHandler);
}

Mac_GlobalHotkeyService &Mac_GlobalHotkeyService::shared()
{
    // Owned by the application object and deleted with it. The first call must therefore come
    // after the application is created, and no call may follow its destruction.
    static auto *const service = new Mac_GlobalHotkeyService(nullptr, QCoreApplication::instance());
    return *service;
}

bool Mac_GlobalHotkeyService::hasHandler() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&Mac_GlobalHotkeyService::hotkeyPressed));
}

bool Mac_GlobalHotkeyService::hasEventHandler() const
{
    return m_eventHandler.has_value();
}

std::optional<GlobalHotKeys::HotKeyRef> Mac_GlobalHotkeyService::hotKeyRef() const
{
    return m_hotKeyRef;
}

std::optional<QString> Mac_GlobalHotkeyService::triggerDescription() const
{
    if (!m_hotKeyRef)
        return std::nullopt;
    const QString trigger = m_hotKeys->triggerDescription(*m_hotKeyRef);
    // An empty description counts as none, so callers never get an empty string to show.
    return trigger.isEmpty() ? std::nullopt : std::optional(trigger);
}

bool Mac_GlobalHotkeyService::letsUserChooseKey() const
{
    return m_hotKeys->letsProgramsChooseKeys();
}

void Mac_GlobalHotkeyService::installHandlerIfNeeded()
{
    // A second connection would run handlePress twice for each press.
    if (m_eventHandler)
        return;
    m_eventHandler = connect(m_hotKeys, &GlobalHotKeys::hotKeyPressed, this, &Mac_GlobalHotkeyService::handlePress);
}

void Mac_GlobalHotkeyService::unregister()
{
    if (!m_hotKeyRef)
        return;
    m_hotKeys->unregisterHotKey(*m_hotKeyRef);
    m_hotKeyRef.reset();
}

void Mac_GlobalHotkeyService::registerHotkey(const HotkeyCombo &combo)
{
    // Done before any check, so each early return below leaves no hot key rather than the previous
    // one.
    unregister();
    const QString display = combo.displayText();
    // Shift alone isn't enough: Shift+T (0x0200) is refused, while Alt+Shift+T (0x0A00) passes
    // through its option bit.
    if (!(combo.modifiers & (HotkeyCombo::commandKey | HotkeyCombo::optionKey | HotkeyCombo::controlKey))) {
        qCCritical(lcGlobalHotkey,
                   "Refusing global hotkey %s: without command, option or control it would take "
                   "that key from every application",
                   qUtf8Printable(display));
        return;
    }
    if (!m_hotKeys->isAvailable()) {
        qCCritical(lcGlobalHotkey,
                   "No global hotkey: %s needs an X11 display, and this session has none "
                   "(a Wayland session without X11 offers no global keys)",
                   qUtf8Printable(display));
        return;
    }
    // Only a warning: registration goes ahead, since the key still works while an X11 window has
    // the focus.
    if (!m_hotKeys->letsProgramsChooseKeys())
        qCWarning(lcGlobalHotkey,
                  "This desktop lets no program own a key: %s works only while an X11 window has the focus; "
                  "a shortcut bound to the command quillbox in the desktop's keyboard settings opens the popup",
                  qUtf8Printable(display));
    const GlobalHotKeys::Registration registration = m_hotKeys->registerHotKey(
        {.keyCode = combo.keyCode, .modifiers = combo.modifiers, .description = tr("Open Quillbox")}, hotKeyID);
    if (registration.status != 0) {
        qCCritical(lcGlobalHotkey, "RegisterEventHotKey failed for %s: OSStatus %d", qUtf8Printable(display),
                   registration.status);
        return;
    }
    // Kept only on status 0, so a stored reference always stands for a registration that
    // succeeded.
    m_hotKeyRef = registration.ref;
    qCDebug(lcGlobalHotkey, "Registered global hotkey %s", qUtf8Printable(display));
}

void Mac_GlobalHotkeyService::handlePress(quint32 id)
{
    if (id != hotKeyID)
        return;
    qCDebug(lcGlobalHotkey, "kEventHotKeyPressed received — dispatching handler (handler set: %s)",
            hasHandler() ? "true" : "false");
    // After the press has been handled, never inside the display's event handling; to the handler
    // connected by then.
    MainQueue::post([self = QPointer<Mac_GlobalHotkeyService>(this)]() {
        // The service may be destroyed between the posting and this turn; the guarded pointer is
        // then null and the press is dropped.
        if (self)
            Q_EMIT self->hotkeyPressed();
    });
}

} // namespace quillbox
