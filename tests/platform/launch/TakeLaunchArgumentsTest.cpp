/*
 * Checks that takeLaunchArguments returns the quillbox links, closes the gaps they leave in argv
 * and lowers argc. Each case builds a writable argv as main receives it, the program's name first
 * and a null pointer last.
 */
#include "Quillbox/platform/launch/TakeLaunchArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillbox;

TEST(TakeLaunchArguments, LinksLeaveArgvBlankedAndEveryOtherArgumentStaysInOrder)
{
    struct Case {
        const char *name;
        std::vector<std::string> arguments;
        QStringList links;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"no arguments", {}, {}, {}},
        {"a sign-in link", {"quillbox://signin?token=t0k3n"}, {QStringLiteral("quillbox://signin?token=t0k3n")}, {}},
        {"Qt's options around two links",
         {"-platform", "xcb:foo=bar", "QUILLBOX://signin?token=one", "-name", "quill", "quillbox:signin?token=two"},
         {QStringLiteral("QUILLBOX://signin?token=one"), QStringLiteral("quillbox:signin?token=two")},
         {"-platform", "xcb:foo=bar", "-name", "quill"}},
        {"other addresses stay",
         {"https://example.com/quillbox://", "quillbox"},
         {},
         {"https://example.com/quillbox://", "quillbox"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> storage{"quillbox"};
        storage.insert(storage.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char *> argv;
        for (std::string &argument : storage)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        // Counts the program's name but not the closing null. Six arguments give 7, and taking two
        // links leaves 5.
        int argc = int(storage.size());

        EXPECT_EQ(takeLaunchArguments(argc, argv.data()), c.links);

        ASSERT_EQ(argc, int(c.kept.size()) + 1);
        EXPECT_STREQ(argv[0], "quillbox");
        for (size_t index = 0; index < c.kept.size(); ++index)
            EXPECT_STREQ(argv[index + 1], c.kept[index].c_str());
        // The shortened list must end in null too, as argv does.
        EXPECT_EQ(argv[argc], nullptr);
        // The links' own bytes are blank.
        for (const std::string &argument : storage)
            EXPECT_EQ(argument.find("token"), std::string::npos) << argument;
    }
}
