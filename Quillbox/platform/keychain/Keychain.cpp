/*
 * Chooses the process-wide keychain on first use and wraps it in a memory cache. An installed
 * keychain takes precedence while it is set, and the chosen one stays behind it untouched.
 */
#include "Quillbox/platform/keychain/Keychain.h"

#include "Quillbox/platform/keychain/CachedKeychain.h"
#include "Quillbox/platform/keychain/FallbackKeychain.h"
#include "Quillbox/platform/keychain/FileKeychain.h"
#include "Quillbox/platform/keychain/SecretServiceKeychain.h"

#include <QLoggingCategory>

#include <memory>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(lcKeychain, "platform.keychain")

Keychain *s_installed = nullptr;
std::unique_ptr<Keychain> s_system;

std::unique_ptr<Keychain> chooseSystemKeychain()
{
    if (auto secretService = SecretServiceKeychain::connect())
        return std::make_unique<FallbackKeychain>(std::move(secretService), std::make_unique<FileKeychain>());
    auto file = std::make_unique<FileKeychain>();
    qCInfo(lcKeychain) << "No Secret Service answered; secrets are kept in" << file->path();
    return file;
}

} // namespace

Keychain::~Keychain() = default;

Keychain &Keychain::shared()
{
    if (s_installed)
        return *s_installed;
    if (!s_system)
        s_system = std::make_unique<CachedKeychain>(chooseSystemKeychain());
    return *s_system;
}

void Keychain::setShared(Keychain *keychain)
{
    s_installed = keychain;
    // Destroys the chosen keychain with its cache, so references to it that shared() gave out
    // earlier must not be used again; the next shared() call chooses afresh.
    if (!keychain)
        s_system.reset();
}

} // namespace quillbox
