#pragma once

#include "Quillbox/platform/cloud/CloudAuthError.h"
#include "Quillbox/platform/cloud/CloudDocumentsError.h"

#include <QCoroTask>
#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <type_traits>

namespace quillbox::test {

// QCoro::waitFor never returns when the task throws; these run the task in the event loop and hand
// back its value or the CloudDocumentsError it ended with.
template<typename T>
struct CloudOutcome {
    std::optional<T> value;
    std::optional<CloudDocumentsError> error;
};

template<typename T>
CloudOutcome<T> awaitCloudOutcome(QCoro::Task<T> task)
{
    CloudOutcome<T> outcome;
    auto runner = [](QCoro::Task<T> task, CloudOutcome<T> &outcome) -> QCoro::Task<> {
        try {
            outcome.value = co_await std::move(task);
        } catch (const CloudDocumentsError &error) {
            outcome.error = error;
        }
    };
    QCoro::waitFor(runner(std::move(task), outcome));
    return outcome;
}

// The error of that type the task ended with, or nothing when it succeeded.
template<typename Error, typename T>
std::optional<Error> awaitError(QCoro::Task<T> task)
{
    std::optional<Error> caught;
    auto runner = [](QCoro::Task<T> task, std::optional<Error> &caught) -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (const Error &error) {
            caught = error;
        }
    };
    QCoro::waitFor(runner(std::move(task), caught));
    return caught;
}

// The error a void task ended with, or nothing when it succeeded.
inline std::optional<CloudDocumentsError> awaitCloudError(QCoro::Task<> task)
{
    return awaitError<CloudDocumentsError>(std::move(task));
}

// The description of the CloudAuthError the task ended with, or nothing when it succeeded.
template<typename T>
std::optional<QString> awaitAuthFailure(QCoro::Task<T> task)
{
    if (const std::optional<CloudAuthError> error = awaitError<CloudAuthError>(std::move(task)))
        return error->description();
    return std::nullopt;
}

// The task's value; an error fails the test and gives a default value.
template<typename T>
T awaitCloud(QCoro::Task<T> task)
{
    CloudOutcome<T> outcome = awaitCloudOutcome(std::move(task));
    if (outcome.error) {
        ADD_FAILURE() << "unexpected cloud error: " << outcome.error->description().toStdString();
        return T();
    }
    return std::move(*outcome.value);
}

inline void awaitCloud(QCoro::Task<> task)
{
    if (const auto error = awaitCloudError(std::move(task)))
        ADD_FAILURE() << "unexpected cloud error: " << error->description().toStdString();
}

} // namespace quillbox::test
