/*
 * Holds one database or decoding failure as a code plus text, and renders it for display, for logs
 * and for handlers that know only std::exception.
 */
#include "Quillbox/platform/cloud/CloudDocumentsError.h"

namespace quillbox {

// Members are initialised in declaration order, so m_what is built from m_description after the
// text has moved there; reading the parameter at that point would find it already moved from.
CloudDocumentsError::CloudDocumentsError(Code code, QString description)
    : m_code(code)
    , m_description(std::move(description))
    , m_what(m_description.toUtf8())
{
}

CloudDocumentsError::Code CloudDocumentsError::code() const
{
    return m_code;
}

QString CloudDocumentsError::description() const
{
    return m_description;
}

QString CloudDocumentsError::fullDescription() const
{
    // The two texts are substituted in one call, so a description that itself contains "%3" is
    // kept as written.
    return QStringLiteral("Error Domain=CloudDocuments Code=%1 \"%2\" UserInfo={description=%3}")
        .arg(int(m_code))
        .arg(codeName(m_code), m_description);
}

const char *CloudDocumentsError::what() const noexcept
{
    // The pointer leads into the stored UTF-8 copy and is valid only as long as this object.
    return m_what.constData();
}

QString CloudDocumentsError::codeName(Code code)
{
    switch (code) {
    case Code::PermissionDenied:
        return QStringLiteral("permission denied");
    case Code::InvalidArgument:
        return QStringLiteral("invalid argument");
    case Code::Unavailable:
        return QStringLiteral("unavailable");
    case Code::Internal:
        return QStringLiteral("internal");
    case Code::Decoding:
        return QStringLiteral("decoding");
    }
    return QString();
}

} // namespace quillbox
