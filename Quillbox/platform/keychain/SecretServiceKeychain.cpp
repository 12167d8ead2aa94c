/*
 * Obtains a Secret Service connection through an entry point resolved at run time and forwards
 * reads, writes, removals and refusal texts to it. An object is made only after both the entry
 * point and a connection were obtained, so the forwarding methods use m_service without a null
 * check.
 */
#include "Quillbox/platform/keychain/SecretServiceKeychain.h"

#include "Quillbox/platform/keychain/SecretServiceConnection.h"
#include "Quillbox/platform/loader/ModuleEntryPoint.h"

namespace quillbox {

namespace {

constinit ModuleEntryPoint<decltype(quillbox_connect_secret_service)>
    connectSecretService("libquillbox-secret-service.so", "The Secret Service", "quillbox_connect_secret_service");

} // namespace

SecretServiceKeychain::SecretServiceKeychain(std::unique_ptr<SecretServiceConnection> service)
    : m_service(std::move(service))
{
}

// Defaulted here because the header only forward-declares SecretServiceConnection, and unique_ptr
// needs the complete type to delete it.
SecretServiceKeychain::~SecretServiceKeychain() = default;

std::unique_ptr<SecretServiceKeychain> SecretServiceKeychain::connect(std::chrono::milliseconds deadline)
{
    auto *connect = connectSecretService.get();
    if (!connect)
        return nullptr;
    // The entry point hands over ownership as a raw pointer, so it is wrapped at once.
    std::unique_ptr<SecretServiceConnection> service(connect(deadline.count()));
    if (!service)
        return nullptr;
    return std::unique_ptr<SecretServiceKeychain>(new SecretServiceKeychain(std::move(service)));
}

Keychain::ReadResult SecretServiceKeychain::read(const ItemKey &key)
{
    return m_service->read(key);
}

bool SecretServiceKeychain::write(const ItemKey &key, const QByteArray &value)
{
    return m_service->write(key, value);
}

bool SecretServiceKeychain::remove(const ItemKey &key)
{
    return m_service->remove(key);
}

QString SecretServiceKeychain::refusal() const
{
    return m_service->refusal();
}

} // namespace quillbox
