#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quillbox {

// A signed-in account of the authentication service, anonymous ones included.
class CloudUser
{
public:
    struct ProviderInfo {
        QString providerId;
        QString uid;
        bool operator==(const ProviderInfo &other) const = default;
    };

    CloudUser() = default;
    CloudUser(QString uid, std::optional<QString> email, bool isAnonymous, QList<ProviderInfo> providerData = {});

    // Non-empty and stable for the account; the key of the user's cloud area.
    QString uid() const;
    std::optional<QString> email() const;
    bool isAnonymous() const;
    QList<ProviderInfo> providerData() const;

    bool operator==(const CloudUser &other) const = default;

private:
    QString m_uid;
    std::optional<QString> m_email;
    bool m_isAnonymous = false;
    QList<ProviderInfo> m_providerData;
};

} // namespace quillbox
