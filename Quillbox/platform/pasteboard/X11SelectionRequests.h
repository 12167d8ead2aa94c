#pragma once

#include <QAbstractNativeEventFilter>
#include <QtGlobal>

#include <memory>
#include <optional>

struct xcb_connection_t;

namespace quillbox {

// Notes who asks for our clipboard while the toolkit answers, so that a read of our data can be
// told from its reader. The requestor is the window another program asked through; the X server
// knows the process behind it (X-Resource). GUI thread only.
class X11SelectionRequests : public QAbstractNativeEventFilter
{
    Q_DISABLE_COPY(X11SelectionRequests)

public:
    // None when the display is not X11.
    static std::unique_ptr<X11SelectionRequests> install();
    ~X11SelectionRequests() override;

    struct Request {
        std::optional<qint64> processId;
    };
    // The request being answered now; none outside a request, when the reader is our own process.
    std::optional<Request> current() const;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    X11SelectionRequests(xcb_connection_t *connection, quint32 clipboardAtom);

    xcb_connection_t *m_connection;
    quint32 m_clipboardAtom;
    // The window of the request being answered.
    std::optional<quint32> m_requestor;
};

} // namespace quillbox
