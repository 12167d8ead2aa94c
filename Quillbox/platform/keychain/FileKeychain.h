#pragma once

#include "Quillbox/platform/keychain/Keychain.h"

namespace quillbox {

// The keychain of last resort: every item in one JSON file readable by its owner only (mode 0600,
// in a folder of mode 0700).
// A file that exists but cannot be read or parsed makes the keychain unusable rather than replaced,
// so no stored secret is overwritten by accident.
class FileKeychain : public Keychain
{
public:
    explicit FileKeychain(QString path = defaultPath());

    QString path() const;

    ReadResult read(const ItemKey &key) override;
    bool write(const ItemKey &key, const QByteArray &value) override;
    bool remove(const ItemKey &key) override;

    // $XDG_DATA_HOME/quillbox/keychain.json
    static QString defaultPath();

private:
    QString m_path;
};

} // namespace quillbox
