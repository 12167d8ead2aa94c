/*
 * Reads a gateway answer as server-sent events and passes its text on piece by piece. start()
 * wraps run() in a stream; run() awaits the request, opens the response, checks the status and
 * feeds the body through a line splitter to a handler that remembers the current event name
 * between lines. Failures while making the request, opening the response or reading the body go
 * through reportStreamFailure() and are then rethrown, so the consumer still gets them. The times
 * and the chunk count gathered on the way tell the report how far the stream came.
 */
#include "Quillbox/core/AIGatewaySSEStream.h"

#include "Quillbox/core/AIGatewayError.h"
#include "Quillbox/core/ReportScopeConfiguration.h"
#include "Quillbox/core/SSEChunk.h"
#include "Quillbox/core/SSEError.h"
#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/platform/concurrency/Scheduler.h"
#include "Quillbox/platform/network/JsonDecoder.h"
#include "Quillbox/platform/network/LineSplitter.h"
#include "Quillbox/platform/network/URLError.h"
#include "Quillbox/platform/network/URLSession.h"
#include "Quillbox/platform/reporting/ErrorReporter.h"

#include <utility>

namespace quillbox::AIGatewaySSEStream {

namespace {

QDateTime now()
{
    return Scheduler::shared().now();
}

// The field value with spaces (any Unicode space separator) and tabs removed at both ends, as UTF-8.
// Mostly it points into the line, so it is valid while the line is.
QByteArray trimmedValue(QByteArrayView value)
{
    const auto isBlank = [](char byte) { return byte == ' ' || byte == '\t'; };
    while (!value.isEmpty() && isBlank(value.front()))
        value = value.sliced(1);
    while (!value.isEmpty() && isBlank(value.back()))
        value.chop(1);
    // Only a non-ASCII edge can be another space separator.
    if (!value.isEmpty() && (uchar(value.front()) >= 0x80 || uchar(value.back()) >= 0x80))
        return trimmedWhiteSpace(QString::fromUtf8(value)).toUtf8();
    // No bytes are copied here, so a caller that keeps the value past the line must make its own
    // copy.
    return QByteArray::fromRawData(value.data(), value.size());
}

} // namespace

DeltaStream start(RequestMaker makeRequest)
{
    return DeltaStream::produce(
        [makeRequest = std::move(makeRequest)](DeltaStream::Continuation continuation, CancellationToken token) {
            return run(std::move(continuation), makeRequest, std::move(token));
        });
}

QCoro::Task<> run(DeltaStream::Continuation continuation, RequestMaker makeRequest, CancellationToken token)
{
    // Taken before the request is made, so the reported durations include the time spent in
    // makeRequest().
    const QDateTime startTime = now();
    std::optional<QDateTime> responseTime;
    std::optional<QDateTime> firstChunkTime;
    qint64 chunkCount = 0;
    std::optional<QString> requestId;
    std::optional<QByteArray> currentEvent;

    URLRequest request;
    try {
        // A failure here is reported without a request id, as the id is read from the finished
        // request.
        request = co_await makeRequest();
    } catch (...) {
        reportStreamFailure(std::current_exception(), requestId, startTime, responseTime, firstChunkTime, chunkCount);
        throw;
    }
    if (const auto header = request.header("X-Request-ID"))
        requestId = QString::fromUtf8(*header);

    std::optional<URLSession::Bytes> body;
    try {
        body.emplace(co_await URLSession::shared().bytes(request, token));
    } catch (...) {
        reportStreamFailure(std::current_exception(), requestId, startTime, responseTime, firstChunkTime, chunkCount);
        throw;
    }
    responseTime = now();
    const std::optional<int> status = body->statusCode();
    // These two errors are thrown outside the try blocks, so they reach the consumer without a
    // transport report.
    if (!status)
        throw AIGatewayError::invalidResponse();
    if (*status < 200 || *status > 299)
        throw AIGatewayError::httpStatus(*status);

    // Whether the piece being read held an event's data: a sign of life that gives the stream its
    // deadline again, once the piece is read.
    bool sawData = false;
    // Handles one line; false when the stream is done.
    const auto handleLine = [&](QByteArrayView line) -> bool {
        // One piece of the body can hold many lines. Checking at each line stops a cancelled
        // stream before the rest of the piece is handed on.
        token.throwIfCancelled();
        if (line.startsWith("event:")) {
            const QByteArray name = trimmedValue(line.sliced(6));
            // A deep copy: the trimmed value may point into the line, while currentEvent is still
            // needed for the lines that follow.
            currentEvent = QByteArray(name.constData(), name.size());
            return true;
        }
        if (line.startsWith("data:")) {
            // Data with no event name before it is skipped and doesn't count as a sign of life.
            if (!currentEvent)
                return true;
            sawData = true;
            if (*currentEvent == "chunk") {
                std::optional<QString> delta;
                try {
                    delta = JsonDecoder::decode<SSEChunk>(trimmedValue(line.sliced(5))).delta;
                } catch (const JsonDecodingError &) {
                }
                // A chunk that can't be decoded leaves delta empty and is passed over, so one bad
                // event doesn't end the stream. It has still set sawData and so extends the
                // deadline.
                if (!delta)
                    return true;
                // Only the first delta sets the time; later ones just raise the count.
                if (!firstChunkTime)
                    firstChunkTime = now();
                ++chunkCount;
                continuation.yield(*delta);
            } else if (*currentEvent == "done") {
                // False travels back through feed() to the read loop, which then returns normally
                // without reading the rest of the body.
                return false;
            } else if (*currentEvent == "error") {
                std::optional<QString> message;
                try {
                    message = JsonDecoder::decode<SSEError>(trimmedValue(line.sliced(5))).message;
                } catch (const JsonDecodingError &) {
                }
                // An error event ends the stream even when its data can't be decoded; the reason
                // is then "stream_failed".
                throw AIGatewayError::serverStream(message.value_or(QStringLiteral("stream_failed")));
            }
            return true;
        }
        // A blank line closes an event, so its name doesn't carry over to the data of the next
        // one.
        if (line.isEmpty())
            currentEvent.reset();
        return true;
    };

    LineSplitter splitter;
    while (true) {
        std::optional<QByteArray> piece;
        try {
            piece = co_await body->next();
        } catch (...) {
            reportStreamFailure(std::current_exception(), requestId, startTime, responseTime, firstChunkTime,
                                chunkCount);
            throw;
        }
        if (!piece)
            break;
        if (!splitter.feed(*piece, handleLine))
            co_return;
        // The request's deadline is the longest wait for the next event.
        if (std::exchange(sawData, false))
            body->restartDeadline();
    }
    // Handles a last line that no line break ended. The result doesn't matter, as the stream ends
    // either way.
    if (const auto last = splitter.finish())
        handleLine(*last);
}

void reportStreamFailure(const std::exception_ptr &error, const std::optional<QString> &requestId,
                         const QDateTime &startTime, const std::optional<QDateTime> &responseTime,
                         const std::optional<QDateTime> &firstChunkTime, qint64 chunkCount)
{
    std::optional<URLError> urlError;
    try {
        // Rethrowing is how the type behind an exception_ptr is found out. The pointer must not be
        // null.
        std::rethrow_exception(error);
    } catch (const URLError &caught) {
        urlError = caught;
    } catch (...) {
    }
    if (!urlError || urlError->isCancellation())
        return;

    const QUrl failingURL = urlError->failingURL();
    const QString host = failingURL.host().isEmpty() ? QStringLiteral("unknown") : failingURL.host();
    const QString endpoint = failingURL.isEmpty() ? QStringLiteral("stream") : failingURL.path();
    const QString code = QString::number(urlError->code());
    // The phase follows from the two optional times. With neither it is no_response, with only the
    // response time headers_no_chunks, and with both stalled_mid_stream.
    QString phase = QStringLiteral("no_response");
    if (responseTime)
        phase = firstChunkTime ? QStringLiteral("stalled_mid_stream") : QStringLiteral("headers_no_chunks");

    QMap<QString, QString> tags{
        {QStringLiteral("stage"), QStringLiteral("transport")},
        {QStringLiteral("host"), host},
        {QStringLiteral("endpoint"), endpoint},
        {QStringLiteral("error_code"), code},
        {QStringLiteral("transport_phase"), phase},
    };
    if (requestId)
        tags.insert(QStringLiteral("request_id"), *requestId);
    QVariantMap extras{
        {QStringLiteral("error"), urlError->description()},
        {QStringLiteral("elapsed_ms"), startTime.msecsTo(now())},
        {QStringLiteral("chunks_received"), chunkCount},
    };
    // These two are measured from startTime and left out when the stream never got that far. With
    // headers at 400 ms, a first chunk at 900 ms and a failure at 5000 ms, the report has ttfb_ms
    // 400, first_chunk_ms 900 and elapsed_ms 5000.
    if (responseTime)
        extras.insert(QStringLiteral("ttfb_ms"), startTime.msecsTo(*responseTime));
    if (firstChunkTime)
        extras.insert(QStringLiteral("first_chunk_ms"), startTime.msecsTo(*firstChunkTime));

    ErrorReporter::shared().captureMessage(
        QStringLiteral("ai-gateway stream transport failed: ") + urlError->codeName(),
        errorReportScope(QStringLiteral("AIGatewaySSEStream"), tags, extras,
                         QStringList{QStringLiteral("ai-gateway-transport"), endpoint, code, phase}));
}

} // namespace quillbox::AIGatewaySSEStream
