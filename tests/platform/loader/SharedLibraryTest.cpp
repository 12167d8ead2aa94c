#include "Quillbox/platform/loader/SharedLibrary.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

TEST(SharedLibrary, ALibraryOfTheSystemGivesItsEntryPoints)
{
    const test::MessageRecorder log("platform.loader");
    SharedLibrary library("libm.so.6", "Arithmetic");
    double (*cosine)(double) = nullptr;
    library.resolve(cosine, "cos");
    ASSERT_TRUE(library.isUsable()) << library.errorString().toStdString();
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0), 1.0);
    EXPECT_TRUE(library.errorString().isEmpty());
    EXPECT_TRUE(log.messages().isEmpty());
}

TEST(SharedLibrary, AMissingLibraryOrEntryPointMakesItUnusableAndIsLoggedOnceWithTheFeature)
{
    struct Case {
        const char *fileName;
        const char *missing;
        const char *named;
    };
    const Case cases[] = {
        {"libquillbox-no-such-library.so.1", "anything", "libquillbox-no-such-library.so.1"},
        {"libm.so.6", "quillbox_no_such_function", "quillbox_no_such_function"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName);
        const test::MessageRecorder log("platform.loader");
        SharedLibrary library(c.fileName, "Arithmetic");
        void (*missing)() = reinterpret_cast<void (*)()>(1);
        double (*cosine)(double) = nullptr;
        library.resolve(missing, c.missing);
        library.resolve(cosine, "cos");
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
