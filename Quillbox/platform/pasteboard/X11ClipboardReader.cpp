#include "Quillbox/platform/pasteboard/X11ClipboardReader.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSet>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <poll.h>

namespace quillbox {

namespace {

struct FreeDeleter {
    void operator()(void *pointer) const { std::free(pointer); }
};
template<typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The selection protocol's own targets, which carry no data of the item.
bool isProtocolTarget(const QByteArray &name)
{
    static const QSet<QByteArray> targets{"TARGETS",      "MULTIPLE",         "TIMESTAMP",
                                          "SAVE_TARGETS", "INSERT_SELECTION", "INSERT_PROPERTY",
                                          "DELETE",       "PIXMAP",           "BITMAP"};
    return targets.contains(name);
}

// One conversation with the clipboard's owner through a window of our own.
class Session
{
public:
    Session()
    {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int index = 0; index < screenNumber && screens.rem > 0; ++index)
            xcb_screen_next(&screens);
        if (screens.rem == 0)
            return;
        const xcb_screen_t *screen = screens.data;
        m_window = xcb_generate_id(m_connection);
        const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
        m_clipboard = atom("CLIPBOARD");
        m_targets = atom("TARGETS");
        m_incremental = atom("INCR");
        m_property = atom("QUILLBOX_CLIPBOARD_READ");
        m_utf8 = atom("UTF8_STRING");
        m_ready = m_clipboard && m_targets && m_incremental && m_property && m_utf8 && watchOwner();
    }
    ~Session()
    {
        if (m_window)
            xcb_destroy_window(m_connection, m_window);
        xcb_disconnect(m_connection);
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    bool isReady() const { return m_ready; }

    // Starts one snapshot: from here on, a new claim of the clipboard (another owner, or the same
    // owner with new contents and a new timestamp) marks the snapshot as changed.
    void beginSnapshot()
    {
        // The round trip makes sure the watch is in place and every earlier claim has been told.
        const Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr));
        drainEvents();
        m_changed = false;
    }
    // Whether the clipboard was claimed anew since the snapshot began. A claim that reached an
    // owner before it answered one of our requests is told to us before its answer.
    bool changed()
    {
        drainEvents();
        return m_changed;
    }

    // The item's types by name, in the order offered, each with the target it is read through.
    QList<std::pair<QString, xcb_atom_t>> types()
    {
        const std::optional<QByteArray> list = convert(m_targets);
        QList<std::pair<QString, xcb_atom_t>> types;
        if (!list)
            return types;
        const auto *atoms = reinterpret_cast<const xcb_atom_t *>(list->constData());
        const qsizetype count = list->size() / qsizetype(sizeof(xcb_atom_t));
        QList<xcb_get_atom_name_cookie_t> cookies;
        for (qsizetype index = 0; index < count; ++index)
            cookies.append(xcb_get_atom_name(m_connection, atoms[index]));
        QHash<QString, qsizetype> positions;
        for (qsizetype index = 0; index < count; ++index) {
            const Reply<xcb_get_atom_name_reply_t> reply(
                xcb_get_atom_name_reply(m_connection, cookies[index], nullptr));
            if (!reply)
                continue;
            const QByteArray name(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
            if (isProtocolTarget(name))
                continue;
            // The toolkit reads the text types as one, through UTF8_STRING when there is one.
            const bool text = name == "UTF8_STRING" || name == "STRING" || name == "TEXT";
            const QString type = text ? QStringLiteral("text/plain") : QString::fromLatin1(name);
            const auto known = positions.constFind(type);
            if (known == positions.cend()) {
                positions.insert(type, types.size());
                types.append({type, atoms[index]});
            } else if (atoms[index] == m_utf8) {
                types[*known].second = m_utf8;
            }
        }
        return types;
    }

    // The bytes of one target, none when the owner does not give them in time.
    std::optional<QByteArray> convert(xcb_atom_t target)
    {
        xcb_delete_property(m_connection, m_window, m_property);
        xcb_convert_selection(m_connection, m_window, m_clipboard, target, m_property, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        const QDeadlineTimer deadline(X11ClipboardReader::answerTimeout);
        const Reply<xcb_generic_event_t> notify = waitFor(deadline, [this](const xcb_generic_event_t *event) {
            if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                return false;
            const auto *selection = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
            return selection->requestor == m_window && selection->selection == m_clipboard;
        });
        if (!notify || reinterpret_cast<const xcb_selection_notify_event_t *>(notify.get())->property == XCB_NONE)
            return std::nullopt;
        xcb_atom_t type = XCB_NONE;
        std::optional<QByteArray> bytes = takeProperty(&type);
        if (!bytes || type != m_incremental)
            return bytes;
        return takeIncrements();
    }

private:
    // Hears of every claim of the clipboard and of its owner going away (XFixes); false without it.
    bool watchOwner()
    {
        const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_connection, &xcb_xfixes_id);
        if (!extension || !extension->present)
            return false;
        const Reply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
            m_connection, xcb_xfixes_query_version(m_connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
            nullptr));
        if (!version)
            return false;
        m_ownerEvent = extension->first_event + XCB_XFIXES_SELECTION_NOTIFY;
        xcb_xfixes_select_selection_input(m_connection, m_window, m_clipboard,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        return true;
    }

    // Notes a claim of the clipboard; true when the event was one.
    bool noteClaim(const xcb_generic_event_t *event)
    {
        if ((event->response_type & 0x7f) != m_ownerEvent)
            return false;
        if (reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event)->selection == m_clipboard)
            m_changed = true;
        return true;
    }

    void drainEvents()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            noteClaim(event);
            std::free(event);
        }
    }

    xcb_atom_t atom(const char *name)
    {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : XCB_NONE;
    }

    // Reads and deletes the property; its deletion tells an owner handing over increments to go on.
    std::optional<QByteArray> takeProperty(xcb_atom_t *type)
    {
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
            nullptr));
        xcb_flush(m_connection);
        if (!reply)
            return std::nullopt;
        *type = reply->type;
        return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

    // The increments of a large item, until the empty one that ends them.
    std::optional<QByteArray> takeIncrements()
    {
        QByteArray whole;
        while (true) {
            const QDeadlineTimer deadline(X11ClipboardReader::answerTimeout);
            const Reply<xcb_generic_event_t> added = waitFor(deadline, [this](const xcb_generic_event_t *event) {
                if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
                return property->window == m_window && property->atom == m_property
                    && property->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!added)
                return std::nullopt;
            xcb_atom_t type = XCB_NONE;
            const std::optional<QByteArray> piece = takeProperty(&type);
            if (!piece)
                return std::nullopt;
            if (piece->isEmpty())
                return whole;
            whole += *piece;
        }
    }

    template<typename Matches>
    Reply<xcb_generic_event_t> waitFor(const QDeadlineTimer &deadline, Matches matches)
    {
        while (!xcb_connection_has_error(m_connection)) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                Reply<xcb_generic_event_t> owned(event);
                if (!noteClaim(event) && matches(event))
                    return owned;
            }
            if (deadline.hasExpired())
                return nullptr;
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&descriptor, 1, int(qMin<qint64>(deadline.remainingTime(), 1000)));
        }
        return nullptr;
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_clipboard = XCB_NONE;
    xcb_atom_t m_targets = XCB_NONE;
    xcb_atom_t m_incremental = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    xcb_atom_t m_utf8 = XCB_NONE;
    quint8 m_ownerEvent = 0;
    bool m_changed = false;
    bool m_ready = false;
};

// A clipboard that changes under every snapshot is given up after this many.
constexpr int kSnapshotAttempts = 3;

} // namespace

std::optional<QList<PasteboardItem>> X11ClipboardReader::read()
{
    Session session;
    if (!session.isReady())
        return std::nullopt;
    for (int attempt = 0; attempt < kSnapshotAttempts; ++attempt) {
        session.beginSnapshot();
        const QList<std::pair<QString, xcb_atom_t>> offered = session.types();
        QStringList types;
        for (const auto &[type, target] : offered)
            types.append(type);
        // Every type comes from the owner that listed them: once the clipboard is claimed anew, nothing
        // more is read of this snapshot, and the next one starts over.
        const std::optional<PasteboardItem> item = PasteboardItem::readUnlessSecret(types, [&](const QString &type) {
            if (session.changed())
                return std::optional<QByteArray>();
            for (const auto &[known, target] : offered) {
                if (known != type)
                    continue;
                std::optional<QByteArray> bytes = session.convert(target);
                return session.changed() ? std::nullopt : bytes;
            }
            return std::optional<QByteArray>();
        });
        if (session.changed())
            continue;
        if (!item)
            return QList<PasteboardItem>();
        return QList<PasteboardItem>{*item};
    }
    // Nothing read of a clipboard that never held still is kept: it could mix two owners' items.
    return QList<PasteboardItem>();
}

} // namespace quillbox
