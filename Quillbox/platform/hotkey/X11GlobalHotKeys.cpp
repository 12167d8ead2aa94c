#include "Quillbox/platform/hotkey/X11GlobalHotKeys.h"

#include "Quillbox/platform/hotkey/HotKeySymbols.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMetaObject>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <array>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(lcHotKeys, "platform.hotkey")

// command -> Mod4 (Super), option -> Mod1 (Alt), control -> Control, shift -> Shift.
quint16 modifierMask(quint32 modifiers)
{
    quint16 mask = 0;
    if (modifiers & 0x0100)
        mask |= XCB_MOD_MASK_4;
    if (modifiers & 0x0200)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & 0x0800)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & 0x1000)
        mask |= XCB_MOD_MASK_CONTROL;
    return mask;
}

template<typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template<typename Reply>
ReplyPtr<Reply> own(Reply *reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

// Every key code that produces the symbol in any column of the current map.
std::vector<xcb_keycode_t> keycodesFor(xcb_connection_t *connection, xcb_keysym_t keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const auto reply = own(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr));
    std::vector<xcb_keycode_t> keycodes;
    if (!reply)
        return keycodes;
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int perKeycode = reply->keysyms_per_keycode;
    for (int index = 0; index < count; ++index) {
        for (int column = 0; column < perKeycode; ++column) {
            if (symbols[index * perKeycode + column] == keysym) {
                keycodes.push_back(static_cast<xcb_keycode_t>(setup->min_keycode + index));
                break;
            }
        }
    }
    return keycodes;
}

// The key code that carries the program's key under the current map; 0 when no key does.
xcb_keycode_t keycodeOf(xcb_connection_t *connection, quint32 keyCode)
{
    const xcb_keysym_t keysym = HotKeySymbols::keysymOf(keyCode);
    const std::vector<xcb_keycode_t> keycodes
        = keysym == XCB_NO_SYMBOL ? std::vector<xcb_keycode_t>{} : keycodesFor(connection, keysym);
    return keycodes.empty() ? 0 : keycodes.front();
}

// A grab is made with and without NumLock and CapsLock, so that neither stops the hot key.
std::array<quint16, 4> lockVariants(quint16 numLockMask)
{
    return {0, numLockMask, XCB_MOD_MASK_LOCK, static_cast<quint16>(numLockMask | XCB_MOD_MASK_LOCK)};
}

// The modifier bit that the NumLock key sets under the current map; 0 when none does.
quint16 numLockMask(xcb_connection_t *connection)
{
    const std::vector<xcb_keycode_t> numLockKeys = keycodesFor(connection, XK_Num_Lock);
    const auto reply = own(xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!reply || numLockKeys.empty())
        return 0;
    const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int slot = 0; slot < perModifier; ++slot) {
            for (const xcb_keycode_t numLock : numLockKeys) {
                if (keycodes[modifier * perModifier + slot] == numLock)
                    return static_cast<quint16>(1u << modifier);
            }
        }
    }
    return 0;
}

std::vector<xcb_window_t> rootWindows(xcb_connection_t *connection)
{
    std::vector<xcb_window_t> roots;
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection)); screens.rem; xcb_screen_next(&screens))
        roots.push_back(screens.data->root);
    return roots;
}

} // namespace

X11GlobalHotKeys::X11GlobalHotKeys(Session session, QObject *parent)
    : GlobalHotKeys(parent)
    , m_session(session)
{
}

X11GlobalHotKeys::~X11GlobalHotKeys()
{
    // The shared instance outlives the application, and with it the connection and the filter.
    if (!QCoreApplication::instance())
        return;
    for (const auto &[ref, grab] : m_grabs)
        ungrabKey(grab, lockVariants(m_numLockMask));
    if (m_filterInstalled)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

xcb_connection_t *X11GlobalHotKeys::connection()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application)
        return nullptr;
    auto *x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

bool X11GlobalHotKeys::isAvailable() const
{
    return connection() != nullptr;
}

bool X11GlobalHotKeys::letsProgramsChooseKeys() const
{
    return m_session == Session::X11;
}

GlobalHotKeys::Registration X11GlobalHotKeys::registerHotKey(Key key, quint32 id)
{
    xcb_connection_t *const x = connection();
    if (!x)
        return {.ref = 0, .status = unavailable};
    installFilterOnce();
    if (m_grabs.empty())
        m_numLockMask = numLockMask(x);
    Grab candidate{.key = key, .id = id};
    if (const int status = grabKey(candidate); status != 0)
        return {.ref = 0, .status = status};
    const HotKeyRef ref = m_nextRef++;
    m_grabs.emplace(ref, candidate);
    return {.ref = ref, .status = 0};
}

void X11GlobalHotKeys::unregisterHotKey(HotKeyRef ref)
{
    const auto found = m_grabs.find(ref);
    if (found == m_grabs.end())
        return;
    ungrabKey(found->second, lockVariants(m_numLockMask));
    m_grabs.erase(found);
}

int X11GlobalHotKeys::grabKey(Grab &grab)
{
    xcb_connection_t *const x = connection();
    grab.keycode = keycodeOf(x, grab.key.keyCode);
    if (grab.keycode == 0)
        return keyNotOnKeyboard;
    grab.modifiers = modifierMask(grab.key.modifiers);

    std::vector<xcb_void_cookie_t> cookies;
    for (const xcb_window_t root : rootWindows(x)) {
        for (const quint16 locks : lockVariants(m_numLockMask))
            cookies.push_back(xcb_grab_key_checked(x, 1, root, grab.modifiers | locks, grab.keycode,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    // Every cookie is checked, so no error of these requests reaches the toolkit's error handler.
    int status = 0;
    for (const xcb_void_cookie_t cookie : cookies) {
        if (const auto error = own(xcb_request_check(x, cookie)); error && status == 0)
            status = error->error_code;
    }
    if (status != 0)
        ungrabKey(grab, lockVariants(m_numLockMask));
    return status;
}

void X11GlobalHotKeys::ungrabKey(const Grab &grab, std::span<const quint16> locks)
{
    xcb_connection_t *const x = connection();
    if (!x || grab.keycode == 0)
        return;
    for (const xcb_window_t root : rootWindows(x)) {
        for (const quint16 lock : locks)
            xcb_ungrab_key(x, grab.keycode, root, grab.modifiers | lock);
    }
    xcb_flush(x);
}

void X11GlobalHotKeys::regrabAll()
{
    m_regrabPending = false;
    xcb_connection_t *const x = connection();
    if (!x)
        return;
    const quint16 previousNumLock = std::exchange(m_numLockMask, numLockMask(x));
    for (auto &[ref, grab] : m_grabs) {
        // Most notices leave the key where it was (a switch between keyboards sends one): the grab then
        // stands, since letting go of it even briefly loses a press made meanwhile, or the key to another client.
        if (grab.keycode != 0 && m_numLockMask == previousNumLock && keycodeOf(x, grab.key.keyCode) == grab.keycode)
            continue;
        // The new grabs come first; the old ones go after, except those the new ones share.
        const Grab previous = grab;
        grab.held = false;
        const int status = grabKey(grab);
        if (status != 0 || previous.keycode != grab.keycode)
            ungrabKey(previous, lockVariants(previousNumLock));
        else if (previousNumLock != 0)
            ungrabKey(previous, std::array<quint16, 2>{previousNumLock, lockVariants(previousNumLock)[3]});
        if (status != 0) {
            grab.keycode = 0;
            qCWarning(lcHotKeys) << "After a keyboard map change the hot key" << grab.key.keyCode << "with modifiers"
                                 << grab.key.modifiers << "could not be grabbed again: status" << status;
        }
    }
}

void X11GlobalHotKeys::installFilterOnce()
{
    if (m_filterInstalled)
        return;
    m_filterInstalled = true;
    QCoreApplication::instance()->installNativeEventFilter(this);
    xcb_connection_t *const x = connection();
    static constexpr char xkbName[] = "XKEYBOARD";
    const auto reply = own(xcb_query_extension_reply(
        x, xcb_query_extension(x, static_cast<quint16>(sizeof(xkbName) - 1), xkbName), nullptr));
    if (reply && reply->present)
        m_xkbFirstEvent = reply->first_event;
}

bool X11GlobalHotKeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const quint8 type = event->response_type & 0x7f;

    if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        const quint16 relevant
            = static_cast<quint16>((XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_2
                                    | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5)
                                   & ~m_numLockMask);
        bool consumed = false;
        for (auto &[ref, grab] : m_grabs) {
            if (grab.keycode == 0 || key->detail != grab.keycode)
                continue;
            if (type == XCB_KEY_RELEASE) {
                consumed = consumed || grab.held;
                grab.held = false;
                continue;
            }
            if ((key->state & relevant) != grab.modifiers)
                continue;
            consumed = true;
            // A held key repeats its press; the hot key fires once per press.
            if (std::exchange(grab.held, true))
                continue;
            Q_EMIT hotKeyPressed(grab.id);
        }
        return consumed;
    }

    // Core clients are told of a new map by MappingNotify, XKB clients (the toolkit is one) by
    // XKB's new-keyboard and map notifications; one grab pass follows a burst of them.
    const bool coreMapChange = type == XCB_MAPPING_NOTIFY
        && reinterpret_cast<const xcb_mapping_notify_event_t *>(event)->request != XCB_MAPPING_POINTER;
    const quint8 xkbType = reinterpret_cast<const quint8 *>(event)[1];
    const bool xkbMapChange = m_xkbFirstEvent && type == *m_xkbFirstEvent && (xkbType == 0 || xkbType == 1);
    if ((coreMapChange || xkbMapChange) && !m_grabs.empty() && !m_regrabPending) {
        m_regrabPending = true;
        QMetaObject::invokeMethod(this, &X11GlobalHotKeys::regrabAll, Qt::QueuedConnection);
    }
    return false;
}

} // namespace quillbox
