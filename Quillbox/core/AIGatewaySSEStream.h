#pragma once

#include "Quillbox/platform/concurrency/AsyncStream.h"
#include "Quillbox/platform/concurrency/CancellationToken.h"
#include "Quillbox/platform/network/URLRequest.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

// The reader of the gateway's server-sent events: sends a request, turns the "chunk" events of
// the body into text deltas, ends on "done", "error" or the end of the body, and reports transport
// failures with how far the stream got.
namespace quillbox::AIGatewaySSEStream {

using DeltaStream = AsyncStream<QString>;
// Makes the request to send; called exactly once, by the reader.
using RequestMaker = std::function<QCoro::Task<URLRequest>()>;

// Starts the reader task at once and gives its delta stream; the stream's end, for any reason,
// cancels the reader (the pending network read is aborted).
DeltaStream start(RequestMaker makeRequest);

// The reader task's body: returns at the normal end, throws the stream's error otherwise.
QCoro::Task<> run(DeltaStream::Continuation continuation, RequestMaker makeRequest, CancellationToken token);

// One error report for a URL error other than a cancellation; nothing for any other error.
void reportStreamFailure(const std::exception_ptr &error, const std::optional<QString> &requestId,
                         const QDateTime &startTime, const std::optional<QDateTime> &responseTime,
                         const std::optional<QDateTime> &firstChunkTime, qint64 chunkCount);

} // namespace quillbox::AIGatewaySSEStream
