#pragma once

#include "Quillbox/platform/concurrency/CancellationToken.h"
#include "Quillbox/platform/network/URLRequest.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace quillbox {

// The shared HTTP client on the GUI thread. Transport failures throw URLError: a cancelled token
// ends the transfer at once and gives URLError::Cancelled; the request's idle time-out or its
// deadline, kept by Scheduler::shared(), ends it and gives URLError::TimedOut; a body beyond the
// request's size ends it and gives URLError::DataLengthExceedsMaximum. An HTTP answer of any status
// is a result, not a failure.
class URLSession
{
public:
    class Transfer;

    // A whole answer. statusCode is absent when the answer is not an HTTP response.
    struct Response {
        std::optional<int> statusCode;
        QByteArray body;
    };

    // An answer whose headers have arrived and whose body is read piece by piece.
    class Bytes
    {
    public:
        explicit Bytes(std::unique_ptr<Transfer> transfer);
        Bytes(Bytes &&other) noexcept;
        Bytes &operator=(Bytes &&other) noexcept;
        // Ends a transfer that is still running.
        ~Bytes();

        std::optional<int> statusCode() const;
        // The bytes that arrived since the last call, as soon as there are any; nothing at the end
        // of the body. Throws URLError when the transfer fails, times out or is cancelled.
        QCoro::Task<std::optional<QByteArray>> next();
        // Gives the answer the request's deadline again from now: a stream that has shown a sign
        // of life (a whole event, say) may take that long again for the next one.
        void restartDeadline();

    private:
        std::unique_ptr<Transfer> m_transfer;
    };

    static URLSession &shared();

    // The most of a streamed answer held while its reader is busy: the rest waits in the network.
    static constexpr qint64 streamBufferSize = 1024 * 1024;

    QCoro::Task<Response> data(URLRequest request, CancellationToken token = {});
    // Returns when the response headers have arrived (or the transfer ended without them).
    QCoro::Task<Bytes> bytes(URLRequest request, CancellationToken token = {});

private:
    URLSession() = default;
    static std::unique_ptr<Transfer> start(const URLRequest &request, const CancellationToken &token);
};

} // namespace quillbox
