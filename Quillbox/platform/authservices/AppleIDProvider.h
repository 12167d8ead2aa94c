#pragma once

#include <QCoroTask>
#include <QString>

#include <atomic>
#include <optional>

namespace quillbox {

// The Apple ID provider's credential-state query. Sign in with Apple has no counterpart on the
// Linux desktop: every query is counted and answers that it failed. Tests install a double.
class AppleIDProvider
{
public:
    enum class CredentialState { Revoked, Authorized, NotFound, Transferred };

    virtual ~AppleIDProvider();

    // The state of that Apple user's credential; nothing when the query failed.
    virtual QCoro::Task<std::optional<CredentialState>> credentialState(QString userID);
    int requestCount() const;

    // The process-wide provider: this layer's own unless a test installed another.
    static AppleIDProvider &shared();
    // Installs a provider the caller keeps alive; nullptr restores the layer's own.
    static void setShared(AppleIDProvider *provider);

private:
    std::atomic<int> m_requests = 0;
};

} // namespace quillbox
