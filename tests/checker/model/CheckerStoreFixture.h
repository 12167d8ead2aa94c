#pragma once

#include "Quillbox/store/CloudUserArea.h"
#include "support/CloudAwait.h"
#include "support/CloudTestBackend.h"
#include "support/FakeCloudAuth.h"
#include "support/FaultInjectingCloudDocuments.h"
#include "support/SpinUntil.h"

#include <gtest/gtest.h>

namespace quillbox::test {

// A fresh document database of the given kind behind fault injection, and a scripted
// authentication service with "alice" signed in.
class CheckerStoreCloud : public ::testing::Test
{
protected:
    using Op = FaultInjectingCloudDocuments::Operation;

    explicit CheckerStoreCloud(CloudBackendKind kind)
        : m_kind(kind)
    {
        signIn(QStringLiteral("alice"));
    }

    void SetUp() override { QUILLBOX_SKIP_UNAVAILABLE_CLOUD_BACKEND(m_kind); }

    void signIn(const QString &uid, bool anonymous = false)
    {
        auth.setCurrentUser(CloudUser(uid, std::nullopt, anonymous));
    }
    void signOut() { auth.setCurrentUser(std::nullopt); }

    // Written outside the access rule, as another device or the console would.
    void place(const CloudDocumentReference &reference, const CloudFields &fields)
    {
        awaitCloud(backend->setMergeAsAdministrator(reference, fields));
    }
    // Read as the signed-in user, once every operation the test started has ended.
    CloudDocumentSnapshot read(const CloudDocumentReference &reference)
    {
        EXPECT_TRUE(faults.waitUntilSettled());
        return awaitCloud(documents.getDocument(reference));
    }
    QList<CloudDocumentSnapshot> readAll(const CloudCollectionReference &collection)
    {
        EXPECT_TRUE(faults.waitUntilSettled());
        return awaitCloud(documents.getDocuments(collection)).documents;
    }

    // The writes and deletes the stores sent below the path, in order.
    QStringList writesBelow(const QString &path) const
    {
        QStringList paths;
        for (const FaultInjectingCloudDocuments::Call &call : faults.calls()) {
            if (call.writes > 0 && call.path.startsWith(path))
                paths.append(call.path);
        }
        return paths;
    }

    const CloudBackendKind m_kind;
    FakeCloudAuth auth;
    std::unique_ptr<CloudTestBackend> backend = CloudTestBackend::create(m_kind);
    CloudDocuments &documents = backend->documents();
    FaultInjectingCloudDocuments faults{documents};
};

// The same, for a suite that runs on each backend of its binary.
class CheckerStoreFixture : public ::testing::WithParamInterface<CloudBackendKind>, public CheckerStoreCloud
{
protected:
    CheckerStoreFixture()
        : CheckerStoreCloud(GetParam())
    {
    }
};

} // namespace quillbox::test
