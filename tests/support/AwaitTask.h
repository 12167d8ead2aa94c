#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace quillbox::test {

// What a task ended with: its value, or the error it threw.
template<typename T>
struct TaskOutcome {
    std::optional<T> value;
    std::exception_ptr error;
};
template<>
struct TaskOutcome<void> {
    std::exception_ptr error;
};

// Runs the task in the event loop to its end. QCoro::waitFor never returns from a task that throws,
// so the error is caught inside and handed back.
template<typename T>
TaskOutcome<T> awaitTask(QCoro::Task<T> task)
{
    TaskOutcome<T> outcome;
    auto runner = [](QCoro::Task<T> task, TaskOutcome<T> &outcome) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(task);
            else
                outcome.value = co_await std::move(task);
        } catch (...) {
            outcome.error = std::current_exception();
        }
    };
    QCoro::waitFor(runner(std::move(task), outcome));
    return outcome;
}

// The error as an E, when it is one.
template<typename E>
std::optional<E> errorAs(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const E &caught) {
        return caught;
    } catch (...) {
    }
    return std::nullopt;
}

// The error of that type the task ended with, or nothing when it succeeded or failed otherwise.
template<typename Error, typename T>
std::optional<Error> awaitError(QCoro::Task<T> task)
{
    return errorAs<Error>(awaitTask(std::move(task)).error);
}

} // namespace quillbox::test
