/*
 * Puts one test interface over two document stores, the embedded one and Firebase's on the
 * Firestore emulator. create picks the implementation by kind, and unavailableReason tells
 * beforehand whether that kind can run. Each backend holds a main connection, makes further ones
 * on request and offers a separate write as administrator.
 */
#include "support/CloudTestBackend.h"

#include "Quillbox/platform/cloud/CloudAuth.h"
#include "Quillbox/platform/cloud/EmbeddedCloudDocuments.h"
#include "Quillbox/platform/cloud/FirebaseCloudDocuments.h"
#include "support/FirebaseEmulator.h"

namespace quillbox::test {

namespace {

class EmbeddedBackend : public CloudTestBackend
{
public:
    CloudDocuments &documents() override { return m_documents; }
    std::unique_ptr<CloudDocuments> connect() override { return std::make_unique<EmbeddedCloudDocuments>(); }
    // The embedded documents are given no page size, so the argument is ignored and the result is
    // the same as from connect.
    std::unique_ptr<CloudDocuments> connectWithPageSize(int) override { return connect(); }
    QCoro::Task<> setMergeAsAdministrator(CloudDocumentReference reference, CloudFields fields) override
    {
        return m_documents.setMergeAsAdministrator(std::move(reference), std::move(fields));
    }

private:
    EmbeddedCloudDocuments m_documents;
};

class EmulatorBackend : public CloudTestBackend
{
public:
    // Each backend takes the next project id, demo-quillbox-1 and then demo-quillbox-2, which
    // keeps the documents of one apart from those of another in the same run. m_projectId must
    // stay declared before m_documents, because userConfiguration reads it during initialisation.
    // The emulator exempts the token "owner" from security rules.
    EmulatorBackend()
        : m_projectId(QStringLiteral("demo-quillbox-%1").arg(++s_projects))
        , m_documents(userConfiguration())
        , m_administrator(FirebaseCloudDocuments::Configuration{
              m_projectId, [](bool) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("owner"); }})
    {
    }

    CloudDocuments &documents() override { return m_documents; }
    std::unique_ptr<CloudDocuments> connect() override
    {
        return std::make_unique<FirebaseCloudDocuments>(userConfiguration());
    }
    std::unique_ptr<CloudDocuments> connectWithPageSize(int pageSize) override
    {
        FirebaseCloudDocuments::Configuration configuration = userConfiguration();
        configuration.pageSize = pageSize;
        return std::make_unique<FirebaseCloudDocuments>(std::move(configuration));
    }
    QCoro::Task<> setMergeAsAdministrator(CloudDocumentReference reference, CloudFields fields) override
    {
        return m_administrator.setMerge(std::move(reference), std::move(fields));
    }

private:
    FirebaseCloudDocuments::Configuration userConfiguration() const
    {
        // The user is looked up whenever a token is requested, not when the connection is made, so
        // a later sign-in or sign-out counts too. The project id is copied because connections
        // handed out by connect may outlive this backend.
        return {m_projectId, [projectId = m_projectId](bool) -> QCoro::Task<std::optional<QString>> {
                    const std::optional<CloudUser> user = CloudAuth::shared().currentUser();
                    if (!user)
                        co_return std::nullopt;
                    co_return FirebaseEmulator::unsignedIdToken(*user, projectId);
                }};
    }

    static inline int s_projects = 0;
    QString m_projectId;
    FirebaseCloudDocuments m_documents;
    FirebaseCloudDocuments m_administrator;
};

} // namespace

// GoogleTest makes this part of the test's name, so it may hold only letters, digits and
// underscores.
std::string cloudBackendName(const ::testing::TestParamInfo<CloudBackendKind> &info)
{
    return info.param == CloudBackendKind::Embedded ? "Embedded" : "FirestoreEmulator";
}

void PrintTo(CloudBackendKind kind, std::ostream *stream)
{
    *stream << (kind == CloudBackendKind::Embedded ? "Embedded" : "FirestoreEmulator");
}

CloudTestBackend::~CloudTestBackend() = default;

QString CloudTestBackend::unavailableReason(CloudBackendKind kind)
{
    // An empty string means the kind can run. The embedded kind is decided first, so it never asks
    // for an emulator.
    if (kind == CloudBackendKind::Embedded || FirebaseEmulator::shared(FirebaseEmulator::Kind::Firestore))
        return QString();
    return FirebaseEmulator::reason(FirebaseEmulator::Kind::Firestore);
}

std::unique_ptr<CloudTestBackend> CloudTestBackend::create(CloudBackendKind kind)
{
    if (kind == CloudBackendKind::Embedded)
        return std::make_unique<EmbeddedBackend>();
    // The Firebase backend takes the emulator's address from the environment when it is made.
    // Without an emulator the tests skip; the port of the discard service keeps anything that is
    // sent anyway on this machine.
    const FirebaseEmulator *emulator = FirebaseEmulator::shared(FirebaseEmulator::Kind::Firestore);
    // This has to precede the construction below, which already makes two FirebaseCloudDocuments.
    qputenv("FIRESTORE_EMULATOR_HOST", emulator ? emulator->host().toUtf8() : QByteArray("127.0.0.1:9"));
    return std::make_unique<EmulatorBackend>();
}

} // namespace quillbox::test
