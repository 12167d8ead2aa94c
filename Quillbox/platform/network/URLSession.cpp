#include "Quillbox/platform/network/URLSession.h"

#include "Quillbox/platform/concurrency/MainQueue.h"
#include "Quillbox/platform/concurrency/Scheduler.h"
#include "Quillbox/platform/loader/ModuleEntryPoint.h"
#include "Quillbox/platform/network/NetworkTransfer.h"
#include "Quillbox/platform/network/URLError.h"

#include <coroutine>

namespace quillbox {

namespace {

// Qt's network library and all it loads (Kerberos, the proxy resolver ...) come with the first request.
constinit ModuleEntryPoint<decltype(quillbox_start_network_transfer)>
    startNetworkTransfer("libquillbox-network.so", "The network", "quillbox_start_network_transfer");

} // namespace

// One running request: the module's transfer, the idle timer, the deadline, the body's count and
// the cancellation hook. Waiting resumes the awaiting coroutine on the transfer's next signal; a
// time-out, the deadline or a cancellation ends the transfer and resumes it from a clean stack at
// the next event-loop turn.
class URLSession::Transfer
{
public:
    Transfer(std::unique_ptr<NetworkTransfer> reply, const URLRequest &request, CancellationToken token)
        : m_reply(std::move(reply))
        , m_url(request.url)
        , m_timeout(request.timeout)
        , m_deadline(request.deadline)
        , m_maximumBodySize(request.maximumBodySize)
        , m_token(std::move(token))
    {
        m_cancelCallback = m_token.onCancelled([this]() { stop(&m_cancelled); });
        restartDeadline();
    }

    ~Transfer()
    {
        m_token.removeCallback(m_cancelCallback);
        Scheduler::shared().cancel(m_deadlineTimer);
        disarm();
        release();
    }

    void restartDeadline()
    {
        Scheduler::shared().cancel(m_deadlineTimer);
        m_deadlineTimer = 0;
        if (m_deadline.count() > 0 && !isStopped())
            m_deadlineTimer = Scheduler::shared().schedule(m_deadline, [this]() {
                m_deadlineTimer = 0;
                stop(&m_timedOut);
            });
    }

    // Takes the bytes that arrived; throws once the body grew beyond the request's size.
    QByteArray take()
    {
        QByteArray bytes = m_reply->readAll();
        m_received += bytes.size();
        if (m_received > m_maximumBodySize) {
            stop(&m_tooLarge);
            throwIfStopped();
        }
        return bytes;
    }

    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;

    NetworkTransfer *reply() const { return m_reply.get(); }

    std::optional<int> statusCode() const
    {
        if (!m_reply)
            return std::nullopt;
        return m_reply->statusCode();
    }

    bool hasHeaders() const { return statusCode().has_value(); }
    // True once the reply has finished or was ended by us.
    bool isFinished() const { return !m_reply || m_reply->isFinished(); }

    // Throws when we stopped the transfer: nothing that arrived before is handed out after that.
    void throwIfStopped() const
    {
        if (m_cancelled)
            throw URLError(URLError::Cancelled, m_url);
        if (m_timedOut)
            throw URLError(URLError::TimedOut, m_url);
        if (m_tooLarge)
            throw URLError(URLError::DataLengthExceedsMaximum, m_url);
    }

    // Throws when the finished transfer failed in transport; called once its bytes are taken.
    void throwIfFailed() const
    {
        throwIfStopped();
        if (const std::optional<int> failure = m_reply->transportFailure())
            throw URLError(URLError::Code(*failure), m_url);
        // Qt's reader can take a connection closed in the middle of a body as the body's end; a body
        // shorter than the length its answer stated was cut off.
        if (m_reply->finishedWithoutError() && m_received < statedLength())
            throw URLError(URLError::NetworkConnectionLost, m_url);
    }

    struct Activity {
        Transfer *transfer;
        bool await_ready() const noexcept { return transfer->isStopped(); }
        void await_suspend(std::coroutine_handle<> handle) { transfer->suspend(handle); }
        void await_resume() const noexcept { }
    };

    // Resumes on the reply's next signal (headers, data, end), a time-out or a cancellation.
    Activity activity() { return Activity{this}; }

private:
    bool isStopped() const { return m_cancelled || m_timedOut || m_tooLarge; }

    // The body length the answer's Content-Length states, or 0 where it states none or its status
    // carries no body (1xx, 204, 304). Qt drops the header of a body it decompresses.
    qint64 statedLength() const
    {
        const int status = statusCode().value_or(0);
        const std::optional<QByteArray> length = m_reply->rawHeader("Content-Length");
        if (status < 200 || status == 204 || status == 304 || !length)
            return 0;
        return length->trimmed().toLongLong();
    }

    void suspend(std::coroutine_handle<> handle)
    {
        m_waiter = handle;
        m_reply->setActivityHandler([this]() { resume(); });
        if (m_timeout.count() > 0)
            m_timer = Scheduler::shared().schedule(m_timeout, [this]() {
                m_timer = 0;
                stop(&m_timedOut);
            });
    }

    void disarm()
    {
        if (m_reply)
            m_reply->setActivityHandler({});
        if (m_timer) {
            Scheduler::shared().cancel(m_timer);
            m_timer = 0;
        }
    }

    // Gives the transfer up (disarmed first, so nothing it still signals is heard), ending it.
    void release() { m_reply.reset(); }

    void resume()
    {
        disarm();
        if (auto handle = std::exchange(m_waiter, nullptr))
            handle.resume();
    }

    void stop(bool *reason)
    {
        if (isStopped())
            return;
        *reason = true;
        disarm();
        release();
        if (auto handle = std::exchange(m_waiter, nullptr))
            MainQueue::post([handle]() { handle.resume(); });
    }

    std::unique_ptr<NetworkTransfer> m_reply;
    QUrl m_url;
    std::chrono::milliseconds m_timeout;
    std::chrono::milliseconds m_deadline;
    qint64 m_maximumBodySize;
    qint64 m_received = 0;
    CancellationToken m_token;
    CancellationToken::CallbackId m_cancelCallback = 0;
    std::coroutine_handle<> m_waiter;
    Scheduler::TimerId m_timer = 0;
    Scheduler::TimerId m_deadlineTimer = 0;
    bool m_cancelled = false;
    bool m_timedOut = false;
    bool m_tooLarge = false;
};

URLSession::Bytes::Bytes(std::unique_ptr<Transfer> transfer)
    : m_transfer(std::move(transfer))
{
}

URLSession::Bytes::Bytes(Bytes &&other) noexcept = default;
URLSession::Bytes &URLSession::Bytes::operator=(Bytes &&other) noexcept = default;
URLSession::Bytes::~Bytes() = default;

std::optional<int> URLSession::Bytes::statusCode() const
{
    return m_transfer->statusCode();
}

QCoro::Task<std::optional<QByteArray>> URLSession::Bytes::next()
{
    Transfer &transfer = *m_transfer;
    while (true) {
        transfer.throwIfStopped();
        NetworkTransfer *reply = transfer.reply();
        if (reply->bytesAvailable() > 0)
            co_return transfer.take();
        if (reply->isFinished()) {
            transfer.throwIfFailed();
            co_return std::nullopt;
        }
        co_await transfer.activity();
    }
}

void URLSession::Bytes::restartDeadline()
{
    m_transfer->restartDeadline();
}

URLSession &URLSession::shared()
{
    static URLSession session;
    return session;
}

std::unique_ptr<URLSession::Transfer> URLSession::start(const URLRequest &request, const CancellationToken &token)
{
    if (token.isCancelled())
        throw URLError(URLError::Cancelled, request.url);
    const auto start = startNetworkTransfer.get();
    // Logged once by the loader, with what it leaves unavailable.
    if (!start)
        throw URLError(URLError::Unknown, request.url);
    return std::make_unique<Transfer>(std::unique_ptr<NetworkTransfer>(start(request)), request, token);
}

QCoro::Task<URLSession::Response> URLSession::data(URLRequest request, CancellationToken token)
{
    const std::unique_ptr<Transfer> transfer = start(request, token);
    QByteArray body;
    while (true) {
        transfer->throwIfStopped();
        NetworkTransfer *reply = transfer->reply();
        if (reply->bytesAvailable() > 0)
            body += transfer->take();
        else if (reply->isFinished())
            break;
        else
            co_await transfer->activity();
    }
    transfer->throwIfFailed();
    co_return Response{transfer->statusCode(), body};
}

QCoro::Task<URLSession::Bytes> URLSession::bytes(URLRequest request, CancellationToken token)
{
    std::unique_ptr<Transfer> transfer = start(request, token);
    // Qt would take all the server sends while the reader is busy; with a bound, the rest waits in
    // the network.
    transfer->reply()->limitReadBuffer(streamBufferSize);
    while (true) {
        transfer->throwIfStopped();
        if (transfer->hasHeaders() || transfer->isFinished())
            break;
        co_await transfer->activity();
    }
    if (!transfer->hasHeaders())
        transfer->throwIfFailed();
    co_return Bytes(std::move(transfer));
}

} // namespace quillbox
