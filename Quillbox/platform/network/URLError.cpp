/*
 * Pairs each error code with a symbolic name and a sentence in one table, and carries a code with
 * its URL as an exception. The constructor renders the sentence once into bytes the object owns;
 * what() hands out that buffer, so its pointer is good only while the exception lives.
 */
#include "Quillbox/platform/network/URLError.h"

#include <utility>

namespace quillbox {

namespace {

struct CodeText {
    URLError::Code code;
    const char *name;
    const char *description;
};

// Unknown must stay first, since textOf() falls back to the first entry. The strings are read as
// Latin-1.
constexpr CodeText codeTexts[] = {
    {URLError::Unknown, "unknown", "An unknown error occurred."},
    {URLError::Cancelled, "cancelled", "cancelled"},
    {URLError::BadURL, "badURL", "unsupported URL"},
    {URLError::TimedOut, "timedOut", "The request timed out."},
    {URLError::UnsupportedURL, "unsupportedURL", "unsupported URL"},
    {URLError::CannotFindHost, "cannotFindHost", "A server with the specified hostname could not be found."},
    {URLError::CannotConnectToHost, "cannotConnectToHost", "Could not connect to the server."},
    {URLError::NetworkConnectionLost, "networkConnectionLost", "The network connection was lost."},
    {URLError::TooManyRedirects, "httpTooManyRedirects", "too many HTTP redirects"},
    {URLError::NotConnectedToInternet, "notConnectedToInternet", "The Internet connection appears to be offline."},
    {URLError::BadServerResponse, "badServerResponse", "The server returned a response that could not be read."},
    {URLError::UserAuthenticationRequired, "userAuthenticationRequired", "The request requires authentication."},
    {URLError::DataLengthExceedsMaximum, "dataLengthExceedsMaximum",
     "The server sent more data than the request allows."},
    {URLError::SecureConnectionFailed, "secureConnectionFailed",
     "A TLS error occurred and a secure connection to the server cannot be made."},
};

// A linear search; a code without an entry, such as one cast from a plain int, gets the texts of
// Unknown, while code() still returns the number it was given.
const CodeText &textOf(URLError::Code code)
{
    for (const CodeText &text : codeTexts) {
        if (text.code == code)
            return text;
    }
    return codeTexts[0];
}

} // namespace

// description() reads m_code, so m_code has to stay declared, and thus initialised, before m_what.
URLError::URLError(Code code, QUrl failingURL)
    : m_code(code)
    , m_failingURL(std::move(failingURL))
    , m_what(description().toUtf8())
{
}

QString URLError::domain()
{
    return QStringLiteral("NSURLErrorDomain");
}

URLError::Code URLError::code() const
{
    return m_code;
}

QUrl URLError::failingURL() const
{
    return m_failingURL;
}

QString URLError::codeName() const
{
    return QString::fromLatin1(textOf(m_code).name);
}

QString URLError::description() const
{
    return QString::fromLatin1(textOf(m_code).description);
}

const char *URLError::what() const noexcept
{
    return m_what.constData();
}

bool URLError::isCancellation() const noexcept
{
    return m_code == Cancelled;
}

} // namespace quillbox
