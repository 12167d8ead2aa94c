/*
 * Counts each credential query, answers it with nothing, and hands out the process-wide provider,
 * preferring an installed one.
 */
#include "Quillbox/platform/authservices/AppleIDProvider.h"

namespace quillbox {

namespace {
AppleIDProvider *s_installed = nullptr;
}

AppleIDProvider::~AppleIDProvider()
{
    // A double destroyed while installed uninstalls itself, so shared() falls back to its own
    // provider instead of a dangling pointer.
    if (s_installed == this)
        s_installed = nullptr;
}

QCoro::Task<std::optional<AppleIDProvider::CredentialState>> AppleIDProvider::credentialState(QString)
{
    ++m_requests;
    co_return std::nullopt;
}

int AppleIDProvider::requestCount() const
{
    return m_requests;
}

AppleIDProvider &AppleIDProvider::shared()
{
    static AppleIDProvider own;
    return s_installed ? *s_installed : own;
}

void AppleIDProvider::setShared(AppleIDProvider *provider)
{
    s_installed = provider;
}

} // namespace quillbox
