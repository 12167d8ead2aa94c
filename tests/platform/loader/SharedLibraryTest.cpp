/*
 * Checks how SharedLibrary finds a library, among the system's or beside the program, and fills
 * typed function pointers by name. A caller resolves the entry points it needs and then asks once
 * whether the library is usable, so a single failure has to count for the whole library. The
 * recorders show that success is silent and failure is logged once.
 */
#include "Quillbox/platform/loader/SharedLibrary.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

using namespace quillbox;
using Location = SharedLibrary::Location;

namespace {

TEST(SharedLibrary, ALibraryOfTheSystemGivesItsEntryPoints)
{
    const test::MessageRecorder log("platform.loader");
    // Without a location the library is looked for among the system's.
    SharedLibrary library("libm.so.6", "Arithmetic");
    double (*cosine)(double) = nullptr;
    library.resolve(cosine, "cos");
    ASSERT_TRUE(library.isUsable()) << library.errorString().toStdString();
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0), 1.0);
    EXPECT_TRUE(library.errorString().isEmpty());
    EXPECT_TRUE(log.messages().isEmpty());
}

TEST(SharedLibrary, AModuleBesideTheProgramGivesItsEntryPoints)
{
    const test::MessageRecorder log("platform.loader");
    SharedLibrary library("libquillbox-loader-test.so", "Answering", Location::besideProgram);
    int (*answer)() = nullptr;
    library.resolve(answer, "quillbox_loader_test_answer");
    ASSERT_TRUE(library.isUsable()) << library.errorString().toStdString();
    EXPECT_EQ(answer(), 42);
    EXPECT_TRUE(log.messages().isEmpty());
}

TEST(SharedLibrary, AMissingLibraryOrEntryPointMakesItUnusableAndIsLoggedOnceWithTheFeature)
{
    struct Case {
        const char *fileName;
        Location location;
        const char *missing;
        const char *named;
    };
    const Case cases[] = {
        {"libquillbox-no-such-library.so.1", Location::system, "anything", "libquillbox-no-such-library.so.1"},
        {"libm.so.6", Location::system, "quillbox_no_such_function", "quillbox_no_such_function"},
        {"libquillbox-no-such-module.so", Location::besideProgram, "anything", "libquillbox-no-such-module.so"},
        // Each is looked for in its own place only.
        {"libm.so.6", Location::besideProgram, "cos", "libm.so.6"},
        {"libquillbox-loader-test.so", Location::system, "quillbox_loader_test_answer", "libquillbox-loader-test.so"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName);
        const test::MessageRecorder log("platform.loader");
        SharedLibrary library(c.fileName, "Arithmetic", c.location);
        // Starts as a non-null value that must never be called, so the null check below proves
        // that resolve() cleared the pointer and did not just leave it alone.
        void (*missing)() = reinterpret_cast<void (*)()>(1);
        double (*cosine)(double) = nullptr;
        library.resolve(missing, c.missing);
        // libm does have this function, yet in the second case the library must stay unusable: a
        // later success does not undo an earlier failure.
        library.resolve(cosine, "cos");
        // One more failure must neither add a message nor displace the first problem from the
        // error text.
        library.resolve(missing, "quillbox_nor_this_one");
        EXPECT_FALSE(library.isUsable());
        EXPECT_EQ(missing, nullptr);
        EXPECT_TRUE(library.errorString().contains(QString::fromLatin1(c.named)))
            << library.errorString().toStdString();
        ASSERT_EQ(log.messages().size(), 1) << log.messages().join(u'\n').toStdString();
        EXPECT_TRUE(log.messages().constFirst().contains(QStringLiteral("Arithmetic is unavailable")))
            << log.messages().constFirst().toStdString();
    }
}

} // namespace
