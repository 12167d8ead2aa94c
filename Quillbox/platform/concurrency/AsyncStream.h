#pragma once

#include "Quillbox/platform/concurrency/CancellationSource.h"
#include "Quillbox/platform/concurrency/MainQueue.h"

#include <QCoroTask>

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace quillbox {

// A stream of values from one producer to one consumer. By default its buffer is unbounded:
// nothing yielded is ever dropped or coalesced before the stream ends. A stream of values that
// each replace the one before (a text that grows) keeps only the latest unread one instead, so a
// burst of yields while the consumer waits for its turn holds one value, and the consumer still
// sees the last value yielded before the end.
//
// - It finishes exactly once: normally, or with one error that the consumer's next() rethrows.
//   Later finishes are ignored, and so are values yielded after the end.
// - The termination callback runs exactly once, however the stream ends: finished by the
//   producer, cancelled by the consumer, or the consumer's stream object destroyed.
// - A consumer that stops (cancel() or destruction) drops what is buffered.
// - A suspended consumer is resumed at the next event-loop turn, never inside yield().
// Used on the GUI thread only.
template<typename T>
class AsyncStream
{
public:
    enum class Buffering { EveryValue, LatestValue };

private:
    struct State {
        Buffering buffering = Buffering::EveryValue;
        std::deque<T> buffer;
        bool finished = false;
        bool consumerGone = false;
        bool errorDelivered = false;
        std::exception_ptr error;
        std::function<void()> onTermination;
        bool terminationRan = false;
        std::coroutine_handle<> waiter;
        bool wakeScheduled = false;

        bool ended() const { return finished || consumerGone; }

        void terminate()
        {
            if (terminationRan)
                return;
            terminationRan = true;
            if (auto callback = std::exchange(onTermination, nullptr))
                callback();
        }

        static void wake(const std::shared_ptr<State> &state)
        {
            if (!state->waiter || state->wakeScheduled)
                return;
            state->wakeScheduled = true;
            MainQueue::post([weak = std::weak_ptr<State>(state)]() {
                const auto alive = weak.lock();
                if (!alive)
                    return;
                alive->wakeScheduled = false;
                if (auto handle = std::exchange(alive->waiter, nullptr))
                    handle.resume();
            });
        }
    };

public:
    // The producer side. Copies share one stream.
    class Continuation
    {
    public:
        void yield(T value) const
        {
            if (m_state->ended())
                return;
            if (m_state->buffering == Buffering::LatestValue && !m_state->buffer.empty())
                m_state->buffer.back() = std::move(value);
            else
                m_state->buffer.push_back(std::move(value));
            State::wake(m_state);
        }

        // Drops what the consumer has not read yet. A producer about to yield a newer value of a
        // LatestValue stream calls it first, so that the value it grows in place is no longer
        // shared with the one it replaces.
        void discardUnread() const { m_state->buffer.clear(); }

        void finish() const { finish(nullptr); }

        void finish(std::exception_ptr error) const
        {
            if (m_state->ended())
                return;
            m_state->finished = true;
            m_state->error = std::move(error);
            State::wake(m_state);
            m_state->terminate();
        }

        // Runs once when the stream ends; at once when it already has.
        void onTermination(std::function<void()> callback) const
        {
            if (m_state->terminationRan) {
                callback();
                return;
            }
            m_state->onTermination = std::move(callback);
        }

        bool isTerminated() const { return m_state->ended(); }

    private:
        friend class AsyncStream;
        explicit Continuation(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {
        }
        std::shared_ptr<State> m_state;
    };

    // Awaited by next(): the next value, or nothing at the normal end.
    class NextAwaiter
    {
    public:
        bool await_ready() const noexcept { return !m_state->buffer.empty() || m_state->ended(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { m_state->waiter = handle; }
        std::optional<T> await_resume()
        {
            if (!m_state->buffer.empty()) {
                T value = std::move(m_state->buffer.front());
                m_state->buffer.pop_front();
                return value;
            }
            if (m_state->error && !m_state->errorDelivered && !m_state->consumerGone) {
                m_state->errorDelivered = true;
                std::rethrow_exception(m_state->error);
            }
            return std::nullopt;
        }

    private:
        friend class AsyncStream;
        explicit NextAwaiter(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {
        }
        std::shared_ptr<State> m_state;
    };

    // Calls build synchronously with the producer side, as the stream's build step.
    explicit AsyncStream(const std::function<void(Continuation)> &build, Buffering buffering = Buffering::EveryValue)
        : m_state(std::make_shared<State>())
    {
        m_state->buffering = buffering;
        build(Continuation(m_state));
    }

    // Starts an eager producer task; the stream's termination cancels its token.
    static AsyncStream produce(std::function<QCoro::Task<>(Continuation, CancellationToken)> producer,
                               Buffering buffering = Buffering::EveryValue)
    {
        return AsyncStream(
            [&producer](Continuation continuation) {
                CancellationSource source;
                continuation.onTermination([source]() mutable { source.cancel(); });
                runProducer(std::move(producer), continuation, source.token());
            },
            buffering);
    }

    AsyncStream(AsyncStream &&other) noexcept = default;
    AsyncStream &operator=(AsyncStream &&other) noexcept
    {
        if (this != &other) {
            stop();
            m_state = std::move(other.m_state);
        }
        return *this;
    }
    AsyncStream(const AsyncStream &) = delete;
    AsyncStream &operator=(const AsyncStream &) = delete;

    ~AsyncStream() { stop(); }

    // The stream must not have been moved from.
    NextAwaiter next() { return NextAwaiter(m_state); }

    // The consumer stops iterating: the buffer is dropped and the stream terminates.
    void cancel() { stop(); }

    bool isFinished() const { return m_state && m_state->ended() && m_state->buffer.empty(); }

private:
    void stop()
    {
        if (!m_state)
            return;
        const auto &state = m_state;
        if (!state->consumerGone) {
            state->consumerGone = true;
            state->buffer.clear();
            State::wake(state);
            state->terminate();
        }
    }

    // The producer is a parameter, so a capturing lambda lives in this frame while it runs.
    static QCoro::Task<> runProducer(std::function<QCoro::Task<>(Continuation, CancellationToken)> producer,
                                     Continuation continuation, CancellationToken token)
    {
        try {
            co_await producer(continuation, token);
            continuation.finish();
        } catch (...) {
            continuation.finish(std::current_exception());
        }
    }

    std::shared_ptr<State> m_state;
};

} // namespace quillbox
