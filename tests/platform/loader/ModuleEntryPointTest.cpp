/*
 * Checks that ModuleEntryPoint finds a function in a module beside the test program, and turns a
 * failure into a null pointer and one log message. A recorder created first collects the
 * platform.loader messages, so that silence and repetition can both be tested.
 */
#include "Quillbox/platform/loader/ModuleEntryPoint.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

TEST(ModuleEntryPoint, AModuleBesideTheProgramGivesItsEntryFunctionOnce)
{
    const test::MessageRecorder log("platform.loader");
    ModuleEntryPoint<int()> answer("libquillbox-loader-test.so", "Answering", "quillbox_loader_test_answer");
    int (*const function)() = answer.get();
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function(), 42);
    // Asking again gives the same pointer and, as the next check shows, logs nothing.
    EXPECT_EQ(answer.get(), function);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(u'\n').toStdString();
}

TEST(ModuleEntryPoint, AMissingModuleOrEntryFunctionIsNullAndLoggedOnceWithTheFeature)
{
    struct Case {
        const char *fileName;
        const char *name;
        // What the message must mention: the file if the module is not found, the function if the
        // module opens without it.
        const char *named;
    };
    const Case cases[] = {
        {"libquillbox-no-such-module.so", "quillbox_loader_test_answer", "libquillbox-no-such-module.so"},
        {"libquillbox-loader-test.so", "quillbox_no_such_function", "quillbox_no_such_function"},
        // A module is looked for beside the program only, never among the system's libraries.
        {"libm.so.6", "cos", "libm.so.6"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName);
        const test::MessageRecorder log("platform.loader");
        ModuleEntryPoint<int()> entry(c.fileName, "Answering", c.name);
        EXPECT_EQ(entry.get(), nullptr);
        // The second request fails too, but must not add a second message.
        EXPECT_EQ(entry.get(), nullptr);
        ASSERT_EQ(log.messages().size(), 1) << log.messages().join(u'\n').toStdString();
        EXPECT_TRUE(log.messages().constFirst().contains(QStringLiteral("Answering is unavailable")))
            << log.messages().constFirst().toStdString();
        EXPECT_TRUE(log.messages().constFirst().contains(QString::fromLatin1(c.named)))
            << log.messages().constFirst().toStdString();
    }
}

} // namespace
