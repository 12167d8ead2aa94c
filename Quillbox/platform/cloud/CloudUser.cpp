/*
 * Stores the account details given at construction and hands out copies. There are no setters, so
 * a changed account is a new object assigned over the old one.
 */
#include "Quillbox/platform/cloud/CloudUser.h"

namespace quillbox {

CloudUser::CloudUser(QString uid, std::optional<QString> email, bool isAnonymous, QList<ProviderInfo> providerData)
    : m_uid(std::move(uid))
    , m_email(std::move(email))
    , m_isAnonymous(isAnonymous)
    , m_providerData(std::move(providerData))
{
}

QString CloudUser::uid() const
{
    return m_uid;
}

std::optional<QString> CloudUser::email() const
{
    return m_email;
}

bool CloudUser::isAnonymous() const
{
    return m_isAnonymous;
}

QList<CloudUser::ProviderInfo> CloudUser::providerData() const
{
    return m_providerData;
}

} // namespace quillbox
