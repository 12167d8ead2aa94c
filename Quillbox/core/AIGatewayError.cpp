/*
 * Makes the gateway's error values, each through a named factory that fills in only the payload
 * its case has. The code and both texts are derived from the case, and the text for what() is
 * prepared at construction.
 */
#include "Quillbox/core/AIGatewayError.h"

#include <utility>

namespace quillbox {

// description() reads m_case, so m_what has to be initialised after it, which the order of the
// fields in the class ensures.
AIGatewayError::AIGatewayError(Case errorCase, int statusCode, QString reason)
    : m_case(errorCase)
    , m_statusCode(statusCode)
    , m_reason(std::move(reason))
    , m_what(description().toUtf8())
{
}

AIGatewayError AIGatewayError::httpStatus(int statusCode)
{
    return AIGatewayError(Case::HttpStatus, statusCode, {});
}

AIGatewayError AIGatewayError::serverStream(QString reason)
{
    return AIGatewayError(Case::ServerStream, 0, std::move(reason));
}

AIGatewayError AIGatewayError::invalidURL()
{
    return AIGatewayError(Case::InvalidURL, 0, {});
}

AIGatewayError AIGatewayError::invalidResponse()
{
    return AIGatewayError(Case::InvalidResponse, 0, {});
}

QString AIGatewayError::domain()
{
    return QStringLiteral("quillbox.AIGatewayError");
}

AIGatewayError::Case AIGatewayError::errorCase() const
{
    return m_case;
}

int AIGatewayError::code() const
{
    return static_cast<int>(m_case);
}

int AIGatewayError::statusCode() const
{
    return m_statusCode;
}

QString AIGatewayError::reason() const
{
    return m_reason;
}

QString AIGatewayError::description() const
{
    // The payload is left out: httpStatus(503) reads "error 0", the position of its case, and
    // invalidURL() reads "error 2".
    return QStringLiteral("The operation couldn't be completed. (%1 error %2.)").arg(domain()).arg(code());
}

QString AIGatewayError::readableText() const
{
    switch (m_case) {
    case Case::HttpStatus:
        return QStringLiteral("The AI gateway answered with status %1.").arg(m_statusCode);
    case Case::ServerStream:
        return QStringLiteral("The AI gateway stopped the answer: %1").arg(m_reason);
    case Case::InvalidURL:
        return QStringLiteral("The AI gateway's address is not valid.");
    case Case::InvalidResponse:
        return QStringLiteral("The AI gateway's answer could not be used.");
    }
    return {};
}

const char *AIGatewayError::what() const noexcept
{
    // The bytes belong to this object, so the pointer is valid only as long as the error lives.
    return m_what.constData();
}

} // namespace quillbox
