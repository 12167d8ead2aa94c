#pragma once

#include "Quillbox/platform/concurrency/AsyncStream.h"
#include "support/AwaitTask.h"
#include "support/FakeCloudAuth.h"
#include "support/LoopbackGateway.h"
#include "support/MemoryKeychain.h"
#include "support/RecordingErrorReporter.h"

#include <QCoroTask>
#include <QList>

#include <gtest/gtest.h>

#include <exception>
#include <optional>

namespace quillbox::test {

// What a stream delivered: its values and the error it ended with, if any.
template<typename T>
struct StreamOutcome {
    QList<T> values;
    std::exception_ptr error;
};

// Iterates the stream to its end, or stops iterating after stopAfter values.
template<typename T>
StreamOutcome<T> drain(AsyncStream<T> &stream, int stopAfter = -1)
{
    // QCoro's waitFor never returns from a task that throws, so the error is caught inside.
    return QCoro::waitFor([](AsyncStream<T> &stream, int stopAfter) -> QCoro::Task<StreamOutcome<T>> {
        StreamOutcome<T> outcome;
        try {
            while (const std::optional<T> value = co_await stream.next()) {
                outcome.values.append(*value);
                if (outcome.values.size() == stopAfter) {
                    stream.cancel();
                    break;
                }
            }
        } catch (...) {
            outcome.error = std::current_exception();
        }
        co_return outcome;
    }(stream, stopAfter));
}

// A signed-out authentication service, a keychain in memory, a recording reporter and the
// loopback gateway installed as the gateway's base address.
class GatewayTest : public testing::Test
{
protected:
    GatewayTest() { gateway.installAsGateway(); }

    RecordingErrorReporter reporter;
    MemoryKeychain keychain;
    FakeCloudAuth auth;
    LoopbackGateway gateway;
};

} // namespace quillbox::test
