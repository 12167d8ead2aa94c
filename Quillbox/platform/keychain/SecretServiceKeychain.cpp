#include "Quillbox/platform/keychain/SecretServiceKeychain.h"

#include "Quillbox/platform/keychain/SecretServiceConnection.h"
#include "Quillbox/platform/loader/SharedLibrary.h"

namespace quillbox {

namespace {

struct SecretServiceModule {
    decltype(&quillbox_connect_secret_service) connect = nullptr;

    static const SecretServiceModule *get()
    {
        return SharedLibrary::entryPoints<SecretServiceModule>(
            "libquillbox-secret-service.so", "The Secret Service",
            [](SharedLibrary &library, SecretServiceModule &api) {
                library.resolve(api.connect, "quillbox_connect_secret_service");
            },
            SharedLibrary::Location::besideProgram);
    }
};

} // namespace

SecretServiceKeychain::SecretServiceKeychain(std::unique_ptr<SecretServiceConnection> service)
    : m_service(std::move(service))
{
}

SecretServiceKeychain::~SecretServiceKeychain() = default;

std::unique_ptr<SecretServiceKeychain> SecretServiceKeychain::connect(std::chrono::milliseconds deadline)
{
    const SecretServiceModule *module = SecretServiceModule::get();
    if (!module)
        return nullptr;
    std::unique_ptr<SecretServiceConnection> service(module->connect(deadline.count()));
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
