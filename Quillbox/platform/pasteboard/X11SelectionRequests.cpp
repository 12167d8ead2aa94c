/*
 * Remembers the window behind a clipboard request while that request is being answered, and turns
 * it into a process id on demand. The event filter sees a request before the toolkit handles it,
 * stores the requestor and lets the event through; current(), called during the answer, then asks
 * the X server for the process. A queued call clears the window afterwards, so the clearing
 * depends on a running event loop.
 */
#include "Quillbox/platform/pasteboard/X11SelectionRequests.h"

#include <QGuiApplication>
#include <QMetaObject>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace quillbox {

namespace {

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<quint16>(std::strlen(name)), name), nullptr);
    // A failed request gives the none atom instead of an error.
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

std::optional<qint64> processOf(xcb_connection_t *connection, xcb_window_t window)
{
    // The server resolves a window id to the client that created it, so the requestor's window is
    // enough to name its process.
    const xcb_res_client_id_spec_t spec{.client = window, .mask = XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    xcb_res_query_client_ids_reply_t *reply
        = xcb_res_query_client_ids_reply(connection, xcb_res_query_client_ids(connection, 1, &spec), nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<qint64> pid;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply); it.rem > 0 && !pid;
         xcb_res_client_id_value_next(&it)) {
        // The length counts 32-bit values and is checked before the first one is read; the loop
        // stops at the first pid found.
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0
            && xcb_res_client_id_value_value_length(it.data) >= 1)
            pid = *xcb_res_client_id_value_value(it.data);
    }
    std::free(reply);
    return pid;
}

} // namespace

std::unique_ptr<X11SelectionRequests> X11SelectionRequests::install()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *const connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    // The server answers client ids from version 1.2 on; an older one answers no process.
    std::free(xcb_res_query_version_reply(connection, xcb_res_query_version(connection, 1, 2), nullptr));
    std::unique_ptr<X11SelectionRequests> requests(
        new X11SelectionRequests(connection, internAtom(connection, "CLIPBOARD")));
    // The application does not own its filters, so the caller must keep the returned object alive
    // for requests to be noted.
    application->installNativeEventFilter(requests.get());
    return requests;
}

X11SelectionRequests::X11SelectionRequests(xcb_connection_t *connection, quint32 clipboardAtom)
    : m_connection(connection)
    , m_clipboardAtom(clipboardAtom)
{
}

X11SelectionRequests::~X11SelectionRequests()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

std::optional<X11SelectionRequests::Request> X11SelectionRequests::current() const
{
    if (!m_requestor)
        return std::nullopt;
    // The server is asked anew on every call, which waits for a round trip. An unknown process
    // still gives a Request, with an empty processId, unlike the empty result outside a request.
    return Request{processOf(m_connection, *m_requestor)};
}

bool X11SelectionRequests::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client, so it is masked off before comparing.
    if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
        return false;
    const auto *request = reinterpret_cast<const xcb_selection_request_event_t *>(event);
    if (request->selection != m_clipboardAtom)
        return false;
    // The toolkit answers the request as soon as this returns; the note lasts until then.
    m_requestor = request->requestor;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this] { m_requestor.reset(); }, Qt::QueuedConnection);
    // Returning true would swallow the event, and the toolkit would never answer the requestor.
    return false;
}

} // namespace quillbox
