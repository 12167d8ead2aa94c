/*
 * Checks the URL error type and the mapping of Qt's network errors to its numeric codes. Two
 * tables separate the Qt errors that mean a broken transfer from those that only reflect an HTTP
 * status. The other tests cover what an error object carries and which exceptions count as a
 * cancellation.
 */
#include "Quillbox/platform/network/URLError.h"
#include "Quillbox/platform/concurrency/Cancellation.h"
#include "Quillbox/platform/concurrency/CancelledError.h"
#include "Quillbox/platform/network/QtNetworkErrors.h"

#include <gtest/gtest.h>

using namespace quillbox;

TEST(URLError, MapsQtTransportFailuresToTheURLLoadingCodes)
{
    struct Case {
        QNetworkReply::NetworkError error;
        int code;
    };
    // Several Qt errors may share a code: both time-outs give -1001, and a temporary network
    // failure and a failed session both give -1009.
    const Case cases[] = {
        {QNetworkReply::OperationCanceledError, -999},     {QNetworkReply::TimeoutError, -1001},
        {QNetworkReply::HostNotFoundError, -1003},         {QNetworkReply::ConnectionRefusedError, -1004},
        {QNetworkReply::RemoteHostClosedError, -1005},     {QNetworkReply::TemporaryNetworkFailureError, -1009},
        {QNetworkReply::NetworkSessionFailedError, -1009}, {QNetworkReply::ProtocolFailure, -1011},
        {QNetworkReply::SslHandshakeFailedError, -1200},   {QNetworkReply::ProxyTimeoutError, -1001},
        {QNetworkReply::UnknownNetworkError, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.error));
        EXPECT_TRUE(QtNetworkErrors::isTransportFailure(c.error));
        EXPECT_EQ(QtNetworkErrors::codeFor(c.error), c.code);
    }
}

TEST(URLError, TheClassificationOfAnHttpStatusIsNoTransportFailure)
{
    // Qt also reports an answer such as 404 or 500 as a reply error. Taking one for a transport
    // failure would cost the caller the status and body that did arrive.
    for (const auto error :
         {QNetworkReply::NoError, QNetworkReply::ContentNotFoundError, QNetworkReply::AuthenticationRequiredError,
          QNetworkReply::InternalServerError, QNetworkReply::ServiceUnavailableError,
          QNetworkReply::UnknownContentError, QNetworkReply::ProtocolInvalidOperationError}) {
        SCOPED_TRACE(int(error));
        EXPECT_FALSE(QtNetworkErrors::isTransportFailure(error));
    }
}

TEST(URLError, CarriesItsCodeNameDescriptionAndFailingURL)
{
    const URLError error(URLError::TimedOut, QUrl(QStringLiteral("https://gateway.example/v1/chat")));
    EXPECT_EQ(error.code(), -1001);
    EXPECT_EQ(error.codeName(), QStringLiteral("timedOut"));
    EXPECT_EQ(error.description(), QStringLiteral("The request timed out."));
    EXPECT_STREQ(error.what(), "The request timed out.");
    EXPECT_EQ(error.failingURL().host(), QStringLiteral("gateway.example"));
    // An error made without a URL gives an empty one.
    EXPECT_TRUE(URLError(URLError::Cancelled).failingURL().isEmpty());
}

TEST(URLError, OnlyTheCancelledCodeCountsAsACancellation)
{
    struct Case {
        const char *name;
        // An exception pointer lets one table mix unrelated exception types with null, which must
        // not count as a cancellation.
        std::exception_ptr error;
        bool isCancellation;
    };
    // Type and code decide, not the text: a runtime_error that says "cancelled" is no
    // cancellation.
    const Case cases[] = {
        {"cancelled URL load", std::make_exception_ptr(URLError(URLError::Cancelled)), true},
        {"our own cancellation", std::make_exception_ptr(CancelledError()), true},
        {"timed out", std::make_exception_ptr(URLError(URLError::TimedOut)), false},
        {"another error", std::make_exception_ptr(std::runtime_error("cancelled")), false},
        {"no error", nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isCancellation(c.error), c.isCancellation);
    }
}
