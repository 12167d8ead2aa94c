#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillbox {

class Keychain;

// The program's own generic-password items in the keychain, under one service and access group.
class KeychainStore
{
public:
    static constexpr auto sharedService = "com.halvorenco.Brindlex";
    static constexpr auto sharedAccessGroup = "K7P42QZR8N.com.halvorenco.Brindlex";

    // Without a keychain, every call goes to Keychain::shared().
    KeychainStore(QString service, QString accessGroup, Keychain *keychain = nullptr);

    // The process-wide store with the program's service and access group.
    static KeychainStore &shared();

    QString service() const;
    QString accessGroup() const;

    // The item's bytes; nothing when it is absent or the keychain cannot be read.
    std::optional<QByteArray> read(const QString &account) const;
    // Deletes the item, then adds it anew; true when the add succeeded. Nothing is reported.
    bool write(const QByteArray &bytes, const QString &account) const;

private:
    Keychain &keychain() const;

    QString m_service;
    QString m_accessGroup;
    Keychain *m_keychain;
};

} // namespace quillbox
