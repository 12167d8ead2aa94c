/*
 * Keeps the failure's text as UTF-8 beside the QString, so what() can return a pointer that
 * outlives the call.
 */
#include "Quillbox/platform/cloud/CloudAuthError.h"

namespace quillbox {

CloudAuthError::CloudAuthError(QString description)
    : m_description(std::move(description))
    , m_what(m_description.toUtf8())
{
}

QString CloudAuthError::description() const
{
    return m_description;
}

const char *CloudAuthError::what() const noexcept
{
    return m_what.constData();
}

} // namespace quillbox
