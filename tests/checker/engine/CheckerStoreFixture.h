#pragma once

#include "Quillbox/platform/cloud/EmbeddedCloudDocuments.h"
#include "Quillbox/store/CloudUserArea.h"
#include "support/CloudAwait.h"
#include "support/FakeCloudAuth.h"
#include "support/FaultInjectingCloudDocuments.h"
#include "support/SpinUntil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillbox::test {

// The embedded document database in a fresh file behind fault injection, and a scripted
// authentication service with "alice" signed in.
class CheckerStoreFixture : public ::testing::Test
{
protected:
    using Op = FaultInjectingCloudDocuments::Operation;

    CheckerStoreFixture()
        : documents(m_folder.filePath(QStringLiteral("cloud.sqlite")))
        , faults(documents)
    {
        signIn(QStringLiteral("alice"));
    }

    void signIn(const QString &uid, bool anonymous = false)
    {
        auth.setCurrentUser(CloudUser(uid, std::nullopt, anonymous));
    }
    void signOut() { auth.setCurrentUser(std::nullopt); }

    // Written outside the access rule, as another device or the console would.
    void place(const CloudDocumentReference &reference, const CloudFields &fields)
    {
        awaitCloud(documents.setMergeAsAdministrator(reference, fields));
    }
    // Read as the signed-in user.
    CloudDocumentSnapshot read(const CloudDocumentReference &reference)
    {
        return awaitCloud(documents.getDocument(reference));
    }
    QList<CloudDocumentSnapshot> readAll(const CloudCollectionReference &collection)
    {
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

    QTemporaryDir m_folder;
    FakeCloudAuth auth;
    EmbeddedCloudDocuments documents;
    FaultInjectingCloudDocuments faults;
};

} // namespace quillbox::test
