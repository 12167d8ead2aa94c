#pragma once

#include "Quillbox/platform/network/URLError.h"

#include <QNetworkReply>

namespace quillbox {

// Qt's network errors as the URL-loading codes, in the network module.
class QtNetworkErrors
{
public:
    // The code of a transport failure that Qt reports; a Qt error that only classifies an HTTP
    // status (404, 500 ...) is no transport failure and maps to Unknown.
    static URLError::Code codeFor(QNetworkReply::NetworkError error);
    // True when Qt's error is a transport failure rather than the classification of an HTTP status.
    static bool isTransportFailure(QNetworkReply::NetworkError error);
};

} // namespace quillbox
