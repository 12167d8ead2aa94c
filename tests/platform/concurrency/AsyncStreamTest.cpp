/*
 * Drives AsyncStream from both ends: a Continuation yields values, finishes or fails, and a
 * coroutine awaits next() until it gets an empty result, an error or has had enough. Most tests
 * take the Continuation out of the constructor callback so they can produce by hand, while the
 * later ones let Stream::produce run a coroutine with a cancellation token. Resumption of a
 * waiting consumer goes through the event loop, so the tests turn it with spinOnce when the exact
 * turn matters and with spinUntil when just the outcome does. The locals that the coroutines write
 * to must outlive them, since tasks are started without being awaited.
 */
#include "Quillbox/platform/concurrency/AsyncStream.h"
#include "Quillbox/platform/concurrency/CancelledError.h"
#include "Quillbox/platform/concurrency/SleepAwaiter.h"
#include "support/SpinUntil.h"

#include <QCoroTask>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace quillbox;
using namespace std::chrono_literals;
using test::spinOnce;
using test::spinUntil;

namespace {

using Stream = AsyncStream<int>;

// What drain() saw. It is passed by reference and filled while the test goes on, so it has to stay
// in scope until done is set.
struct Drained {
    QList<int> values;
    QString error;
    bool done = false;
};

// Drains a stream the way a consumer's for-await loop does.
QCoro::Task<> drain(Stream &stream, Drained &out, int stopAfter = -1)
{
    try {
        while (auto value = co_await stream.next()) {
            out.values.append(*value);
            // The default of -1 can't equal a size, so the stream is then read to its end. With
            // stopAfter 1 the first value is stored, the stream is cancelled and the loop is left
            // without another next().
            if (out.values.size() == stopAfter) {
                stream.cancel();
                break;
            }
        }
    } catch (const std::exception &error) {
        out.error = QString::fromUtf8(error.what());
    }
    // Reached after a normal end, a caught error and an early stop alike, so waiting for done
    // can't hang on a failed stream. The tests tell the cases apart by error and values.
    out.done = true;
}

} // namespace

TEST(AsyncStream, DeliversEverythingInOrderAndFinishesOnce)
{
    Stream::Continuation *producer = nullptr;
    std::optional<Stream::Continuation> kept;
    // The constructor hands the Continuation to this callback, and copying it out lets the test
    // produce from outside. The optional is filled by the time the constructor returns, which the
    // dereference on the next line needs.
    Stream stream([&](Stream::Continuation continuation) { kept = continuation; });
    producer = &*kept;

    // Nothing is dropped while nobody reads: the buffer is unbounded.
    for (int i = 0; i < 10000; ++i)
        producer->yield(i);
    producer->finish();
    // The first finish settles how the stream ends. The error given here must not reach the
    // consumer, and the -1 yielded afterwards must not become value 10001.
    producer->finish(std::make_exception_ptr(std::runtime_error("late")));
    producer->yield(-1);

    Drained out;
    drain(stream, out);
    ASSERT_TRUE(spinUntil([&] { return out.done; }));
    ASSERT_EQ(out.values.size(), 10000);
    EXPECT_EQ(out.values.first(), 0);
    EXPECT_EQ(out.values.last(), 9999);
    EXPECT_TRUE(out.error.isEmpty()) << "a finish after the first must be ignored";
}

TEST(AsyncStream, ErrorIsRethrownOnceAfterBufferedValues)
{
    std::optional<Stream::Continuation> producer;
    Stream stream([&](Stream::Continuation continuation) { producer = continuation; });
    producer->yield(1);
    // The error is queued behind the value 1, so the consumer gets 1 first and the exception from
    // the following next().
    producer->finish(std::make_exception_ptr(std::runtime_error("boom")));

    Drained out;
    drain(stream, out);
    ASSERT_TRUE(spinUntil([&] { return out.done; }));
    EXPECT_EQ(out.values, QList<int>{1});
    EXPECT_EQ(out.error, QStringLiteral("boom"));

    bool ended = false;
    // The lambda captures nothing and takes its state as parameters, because a coroutine's
    // captures live in the closure, and this temporary closure is gone after the statement. No
    // turn of the loop follows: next() on an ended stream has to complete at once.
    [](Stream &s, bool &endedFlag) -> QCoro::Task<> { endedFlag = !(co_await s.next()).has_value(); }(stream, ended);
    EXPECT_TRUE(ended) << "after the error the stream reads as ended";
}

TEST(AsyncStream, TerminationRunsOnceHoweverTheStreamEnds)
{
    enum class End { ProducerFinishes, ProducerFails, ConsumerCancels, ConsumerDestroyed };
    struct Case {
        const char *name;
        End end;
    };
    const Case cases[] = {{"producer finishes", End::ProducerFinishes},
                          {"producer fails", End::ProducerFails},
                          {"consumer cancels", End::ConsumerCancels},
                          {"consumer destroyed", End::ConsumerDestroyed}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int terminations = 0;
        std::optional<Stream::Continuation> producer;
        // Held by pointer so that one case can destroy the stream while the producer's
        // Continuation lives on. The termination callback is set inside the constructor callback,
        // before any of the four endings can happen.
        auto stream = std::make_unique<Stream>([&](Stream::Continuation continuation) {
            continuation.onTermination([&terminations] { ++terminations; });
            producer = continuation;
        });
        switch (c.end) {
        case End::ProducerFinishes:
            producer->finish();
            break;
        case End::ProducerFails:
            producer->finish(std::make_exception_ptr(std::runtime_error("x")));
            break;
        case End::ConsumerCancels:
            stream->cancel();
            break;
        case End::ConsumerDestroyed:
            stream.reset();
            break;
        }
        EXPECT_EQ(terminations, 1);
        EXPECT_TRUE(producer->isTerminated());
        // By now the stream has ended once. Finishing again and destroying the stream, which is a
        // no-op where it was already reset, are two more chances to terminate, and the count must
        // stay at 1.
        producer->finish();
        stream.reset();
        EXPECT_EQ(terminations, 1);

        bool lateCallbackRan = false;
        // The stream object is gone here, so the Continuation alone has to know that the end has
        // passed.
        producer->onTermination([&lateCallbackRan] { lateCallbackRan = true; });
        EXPECT_TRUE(lateCallbackRan) << "a callback set after the end runs at once";
    }
}

TEST(AsyncStream, SuspendedConsumerResumesOnTheNextTurnNotInsideYield)
{
    std::optional<Stream::Continuation> producer;
    Stream stream([&](Stream::Continuation continuation) { producer = continuation; });
    Drained out;
    // Nothing is buffered yet, so drain() runs up to its first next() and suspends there. The
    // yield below then finds a waiting consumer, which is the case under test.
    drain(stream, out);
    producer->yield(7);
    EXPECT_TRUE(out.values.isEmpty()) << "yield must not run the consumer on the producer's stack";
    // One turn is enough to resume the consumer with 7. It then waits again, and finish() wakes it
    // for the last time.
    spinOnce();
    EXPECT_EQ(out.values, QList<int>{7});
    producer->finish();
    ASSERT_TRUE(spinUntil([&] { return out.done; }));
}

TEST(AsyncStream, ALatestValueStreamHoldsOnlyItsNewestUnreadValue)
{
    using Latest = AsyncStream<std::shared_ptr<int>>;
    std::optional<Latest::Continuation> producer;
    // With LatestValue a new value takes the place of an unread one instead of queueing behind it.
    // The values are shared pointers so the test can see when the stream lets go of them.
    Latest stream([&](Latest::Continuation continuation) { producer = continuation; }, Latest::Buffering::LatestValue);
    QList<int> seen;
    bool done = false;
    [](Latest &stream, QList<int> &seen, bool &done) -> QCoro::Task<> {
        while (const auto value = co_await stream.next())
            seen.append(**value);
        done = true;
    }(stream, seen, done);

    // A burst while the consumer waits for its turn.
    std::vector<std::weak_ptr<int>> yielded;
    for (int i = 0; i < 1000; ++i) {
        auto value = std::make_shared<int>(i);
        yielded.push_back(value);
        producer->yield(std::move(value));
    }
    const auto alive = [&yielded] {
        return std::count_if(yielded.begin(), yielded.end(), [](const auto &value) { return !value.expired(); });
    };
    EXPECT_EQ(alive(), 1) << "only the newest unread value is held";
    EXPECT_FALSE(yielded.back().expired());
    spinOnce();
    // The consumer was woken by the first yield but reads in its turn, when 0 to 998 have been
    // replaced.
    EXPECT_EQ(seen, QList<int>{999});

    // A consumer that keeps up sees every value, and the last one before the end.
    producer->yield(std::make_shared<int>(1000));
    spinOnce();
    producer->yield(std::make_shared<int>(1001));
    // There is no turn between 1001 and 1002, so 1001 is replaced unread. finish() doesn't drop
    // the pending 1002: it is delivered before the stream reads as ended.
    producer->yield(std::make_shared<int>(1002));
    producer->finish();
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_EQ(seen, (QList<int>{999, 1000, 1002}));
}

TEST(AsyncStream, DiscardingUnreadValuesLetsGoOfThem)
{
    using Latest = AsyncStream<std::shared_ptr<int>>;
    std::optional<Latest::Continuation> producer;
    Latest stream([&](Latest::Continuation continuation) { producer = continuation; }, Latest::Buffering::LatestValue);
    auto value = std::make_shared<int>(1);
    producer->yield(value);
    // One reference is the local variable and the other is the stream's unread copy. No consumer
    // is running that could take it.
    EXPECT_EQ(value.use_count(), 2);
    producer->discardUnread();
    EXPECT_EQ(value.use_count(), 1) << "a value grown after this is no longer shared";
}

TEST(AsyncStream, ConsumerThatStopsEarlyStopsTheProducerWithinOneTurn)
{
    bool producerStopped = false;
    bool producerSawCancellation = false;
    int produced = 0;
    // The closure captures locals of the test by reference, so the test must see the producer stop
    // before it returns.
    auto stream = Stream::produce([&](Stream::Continuation continuation, CancellationToken token) -> QCoro::Task<> {
        while (!token.isCancelled()) {
            continuation.yield(++produced);
            // The token cuts the ten seconds short. Without it the producer would notice the
            // cancellation long after the consumer had left.
            co_await sleep(10s, token);
        }
        producerSawCancellation = true;
        producerStopped = true;
    });

    Drained out;
    drain(stream, out, 1);
    ASSERT_TRUE(spinUntil([&] { return out.done; }));
    EXPECT_EQ(out.values, QList<int>{1});
    // Cancelling marks the token, but the sleeping producer is resumed from the event loop and not
    // inside the consumer's cancel().
    EXPECT_FALSE(producerStopped) << "the producer is still asleep until the next turn";
    spinOnce();
    EXPECT_TRUE(producerStopped);
    EXPECT_TRUE(producerSawCancellation);
    // The loop condition is tested again after the sleep, so no second value is made.
    EXPECT_EQ(produced, 1);
}

TEST(AsyncStream, ProducerErrorEndsTheStreamWithThatError)
{
    auto stream = Stream::produce([](Stream::Continuation continuation, CancellationToken) -> QCoro::Task<> {
        continuation.yield(1);
        co_await sleep(0ms);
        // An exception that leaves the producer's body becomes the stream's error, with no
        // finish() call needed. The 1 yielded earlier is still delivered first.
        throw std::runtime_error("transport failed");
    });
    Drained out;
    drain(stream, out);
    ASSERT_TRUE(spinUntil([&] { return out.done; }));
    EXPECT_EQ(out.values, QList<int>{1});
    EXPECT_EQ(out.error, QStringLiteral("transport failed"));
}

namespace {

// An owner that keeps a stream and iterates it in a member coroutine holding the owner weakly.
class StreamOwner : public QObject
{
public:
    // Both flags are references to locals of the test, so they can be written after the owner is
    // gone. The producer captures its flag directly and not through this object.
    explicit StreamOwner(bool &producerCancelled, bool &consumerReturned)
        : m_stream(
            Stream::produce([&producerCancelled](Stream::Continuation c, CancellationToken token) -> QCoro::Task<> {
                c.yield(1);
                co_await sleep(10s, token);
                producerCancelled = token.isCancelled();
            }))
        , m_consumerReturned(consumerReturned)
    {
    }

    // A member coroutine whose frame can outlive the object. Everything it needs after the owner's
    // death is copied into locals before the first await.
    QCoro::Task<> consume()
    {
        QPointer<StreamOwner> self(this);
        // Binds to the test's variable itself. Reading m_consumerReturned after the loop would go
        // through a destroyed object.
        bool &returned = m_consumerReturned;
        auto *stream = &m_stream;
        while (true) {
            auto value = co_await stream->next();
            // The owner is checked after each await and before any member is touched. It also
            // guards the stream pointer, which dangles once the owner is deleted: the loop breaks
            // before using it again.
            if (!self || !value)
                break;
            self->m_received.append(*value);
        }
        returned = true;
    }

    QList<int> received() const { return m_received; }

private:
    Stream m_stream;
    bool &m_consumerReturned;
    QList<int> m_received;
};

} // namespace

TEST(AsyncStream, OwnerDestroyedWhileItsConsumerWaits)
{
    bool producerCancelled = false;
    bool consumerReturned = false;
    auto *owner = new StreamOwner(producerCancelled, consumerReturned);
    owner->consume();
    // Once 1 has arrived, the consumer is suspended in its second next() and the producer in its
    // long sleep. Deleting the owner now hits both while they wait.
    ASSERT_TRUE(spinUntil([&] { return owner->received() == QList<int>{1}; }));

    delete owner;
    // The destructor must not resume the consumer on its own stack. Both coroutines end in later
    // turns, the producer because destroying the stream cancels its token.
    EXPECT_FALSE(consumerReturned);
    ASSERT_TRUE(spinUntil([&] { return consumerReturned && producerCancelled; }));
}
