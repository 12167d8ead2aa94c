/*
 * Translates Qt's network errors into URL-loading codes through one table that both functions
 * search from the top. Being listed is what makes an error a transport failure, so a new row
 * changes both answers. Several Qt errors share a code, so a code does not lead back to one error.
 */
#include "Quillbox/platform/network/QtNetworkErrors.h"

namespace quillbox {

namespace {

// Qt's transport failures and the URL-loading codes they stand for. Errors not listed (the
// classifications of HTTP statuses among them) are not transport failures; Qt's "invalid
// operation" is its classification of status 400.
struct Mapping {
    QNetworkReply::NetworkError error;
    URLError::Code code;
};

// Proxy failures take the codes of their direct counterparts: a refusing proxy and a refusing host
// both give CannotConnectToHost.
constexpr Mapping mappings[] = {
    {QNetworkReply::ConnectionRefusedError, URLError::CannotConnectToHost},
    {QNetworkReply::RemoteHostClosedError, URLError::NetworkConnectionLost},
    {QNetworkReply::HostNotFoundError, URLError::CannotFindHost},
    {QNetworkReply::TimeoutError, URLError::TimedOut},
    {QNetworkReply::OperationCanceledError, URLError::Cancelled},
    {QNetworkReply::SslHandshakeFailedError, URLError::SecureConnectionFailed},
    {QNetworkReply::TemporaryNetworkFailureError, URLError::NotConnectedToInternet},
    {QNetworkReply::NetworkSessionFailedError, URLError::NotConnectedToInternet},
    {QNetworkReply::BackgroundRequestNotAllowedError, URLError::NotConnectedToInternet},
    {QNetworkReply::TooManyRedirectsError, URLError::TooManyRedirects},
    {QNetworkReply::InsecureRedirectError, URLError::BadServerResponse},
    {QNetworkReply::UnknownNetworkError, URLError::Unknown},
    {QNetworkReply::ProxyConnectionRefusedError, URLError::CannotConnectToHost},
    {QNetworkReply::ProxyConnectionClosedError, URLError::NetworkConnectionLost},
    {QNetworkReply::ProxyNotFoundError, URLError::CannotFindHost},
    {QNetworkReply::ProxyTimeoutError, URLError::TimedOut},
    {QNetworkReply::ProxyAuthenticationRequiredError, URLError::UserAuthenticationRequired},
    {QNetworkReply::UnknownProxyError, URLError::Unknown},
    {QNetworkReply::ProtocolUnknownError, URLError::UnsupportedURL},
    {QNetworkReply::ProtocolFailure, URLError::BadServerResponse},
};

} // namespace

URLError::Code QtNetworkErrors::codeFor(QNetworkReply::NetworkError error)
{
    for (const Mapping &mapping : mappings) {
        if (mapping.error == error)
            return mapping.code;
    }
    // Unlisted errors, NoError among them, end here with the same code as the listed
    // UnknownNetworkError; only isTransportFailure() tells them apart.
    return URLError::Unknown;
}

bool QtNetworkErrors::isTransportFailure(QNetworkReply::NetworkError error)
{
    for (const Mapping &mapping : mappings) {
        if (mapping.error == error)
            return true;
    }
    // ContentNotFoundError, Qt's error for status 404, is not listed and comes out false, while
    // ConnectionRefusedError is found above.
    return false;
}

} // namespace quillbox
