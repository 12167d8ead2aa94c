#pragma once

#include "Quillbox/platform/cloud/CloudAuthError.h"
#include "Quillbox/platform/cloud/CloudDocumentsError.h"

#include "support/AwaitTask.h"

#include <QCoroTask>
#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <type_traits>

namespace quillbox::test {

// The value of a cloud task or the CloudDocumentsError it ended with; any other error fails the test.
template<typename T>
struct CloudOutcome {
    std::optional<T> value;
    std::optional<CloudDocumentsError> error;
};

template<typename T>
CloudOutcome<T> awaitCloudOutcome(QCoro::Task<T> task)
{
    TaskOutcome<T> outcome = awaitTask(std::move(task));
    const std::optional<CloudDocumentsError> error = errorAs<CloudDocumentsError>(outcome.error);
    if (outcome.error && !error)
        ADD_FAILURE() << "the task ended with an error that is no CloudDocumentsError";
    return {std::move(outcome.value), error};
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
    if (outcome.error)
        ADD_FAILURE() << "unexpected cloud error: " << outcome.error->description().toStdString();
    if (!outcome.value)
        return T();
    return std::move(*outcome.value);
}

inline void awaitCloud(QCoro::Task<> task)
{
    if (const auto error = awaitCloudError(std::move(task)))
        ADD_FAILURE() << "unexpected cloud error: " << error->description().toStdString();
}

} // namespace quillbox::test
