#pragma once

#include "Quillbox/platform/concurrency/CancellationAware.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <exception>

namespace quillbox {

// A failure of the URL-loading system: its numeric code (the negative codes every report and
// fingerprint carries) and the URL that failed. The Cancelled code is a cancellation.
class URLError : public std::exception, public CancellationAware
{
public:
    enum Code : int {
        Unknown = -1,
        Cancelled = -999,
        BadURL = -1000,
        TimedOut = -1001,
        UnsupportedURL = -1002,
        CannotFindHost = -1003,
        CannotConnectToHost = -1004,
        NetworkConnectionLost = -1005,
        TooManyRedirects = -1007,
        NotConnectedToInternet = -1009,
        BadServerResponse = -1011,
        UserAuthenticationRequired = -1013,
        DataLengthExceedsMaximum = -1103,
        SecureConnectionFailed = -1200,
    };

    explicit URLError(Code code, QUrl failingURL = {});

    // The error domain of these codes, as error reports name it.
    static QString domain();

    Code code() const;
    // Empty when the error names no URL.
    QUrl failingURL() const;
    // The code's symbolic name, such as "timedOut".
    QString codeName() const;
    // A sentence for logs and reports, such as "The request timed out."
    QString description() const;
    const char *what() const noexcept override;
    bool isCancellation() const noexcept override;

private:
    Code m_code;
    QUrl m_failingURL;
    QByteArray m_what;
};

} // namespace quillbox
