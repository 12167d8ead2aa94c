#pragma once

#include "Quillbox/platform/cloud/CloudDocuments.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillbox::test {

// The document databases the cloud suites run against: the embedded backend, or the Firebase
// backend on the official Firestore emulator with the program's rules.
enum class CloudBackendKind { Embedded, FirestoreEmulator };

// The backends of this test binary: the cloud-labelled binaries are built with
// QUILLBOX_TEST_FIRESTORE_EMULATOR, the others use the embedded backend.
inline std::vector<CloudBackendKind> cloudBackendsOfThisBinary()
{
#ifdef QUILLBOX_TEST_FIRESTORE_EMULATOR
    return {CloudBackendKind::FirestoreEmulator};
#else
    return {CloudBackendKind::Embedded};
#endif
}

std::string cloudBackendName(const ::testing::TestParamInfo<CloudBackendKind> &info);
void PrintTo(CloudBackendKind kind, std::ostream *stream);

// One database of that kind, empty when made. On the emulator each one is a project of its own,
// and requests carry an unsigned ID token for CloudAuth::shared()'s current user, as the emulator
// accepts them.
class CloudTestBackend
{
public:
    virtual ~CloudTestBackend();

    static std::unique_ptr<CloudTestBackend> create(CloudBackendKind kind);
    // Why the backend cannot run here; empty when it can. Tests call GTEST_SKIP with it.
    static QString unavailableReason(CloudBackendKind kind);

    virtual CloudDocuments &documents() = 0;
    // Another client of the same database, as a second device or a restarted program is.
    virtual std::unique_ptr<CloudDocuments> connect() = 0;
    // One that reads collections in pages of that size, where the backend has pages.
    virtual std::unique_ptr<CloudDocuments> connectWithPageSize(int pageSize) = 0;
    // The console's write, outside the access rules.
    virtual QCoro::Task<> setMergeAsAdministrator(CloudDocumentReference reference, CloudFields fields) = 0;
};

// Skips the test, printing the reason only the first time in the process.
#define QUILLBOX_SKIP_UNAVAILABLE_CLOUD_BACKEND(kind)                                                                  \
    do {                                                                                                               \
        if (const QString reason = ::quillbox::test::CloudTestBackend::unavailableReason(kind); !reason.isEmpty()) {   \
            static bool told = false;                                                                                  \
            if (!std::exchange(told, true))                                                                            \
                GTEST_SKIP() << "Cloud tests skipped: " << reason.toStdString();                                       \
            GTEST_SKIP();                                                                                              \
        }                                                                                                              \
    } while (false)

} // namespace quillbox::test
