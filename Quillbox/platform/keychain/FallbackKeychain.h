#pragma once

#include "Quillbox/platform/keychain/Keychain.h"

#include <memory>

namespace quillbox {

class FileKeychain;
class SecretServiceKeychain;

// The Secret Service, with the private file for what it refuses to store (it has no default
// collection, or its user would not unlock it): such an item, a session say, is kept in the file
// as when no service answers at all, and the log says why, once. An item stored in the service
// takes the place of its copy in the file, and a copy in the file is the newer one, so reads ask
// the file first.
class FallbackKeychain : public Keychain
{
public:
    FallbackKeychain(std::unique_ptr<SecretServiceKeychain> service, std::unique_ptr<FileKeychain> file);
    ~FallbackKeychain() override;

    ReadResult read(const ItemKey &key) override;
    bool write(const ItemKey &key, const QByteArray &value) override;
    // True when neither keeps the item.
    bool remove(const ItemKey &key) override;

private:
    std::unique_ptr<SecretServiceKeychain> m_service;
    std::unique_ptr<FileKeychain> m_file;
    bool m_refusalLogged = false;
};

} // namespace quillbox
