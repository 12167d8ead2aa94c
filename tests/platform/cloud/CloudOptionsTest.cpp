/*
 * Checks two ways the cloud settings enter the program: options parsed from a property list, and
 * an emulator address read from an environment variable. Both readers answer with std::nullopt for
 * input they refuse, so the tests compare whole optionals against tables of cases, and
 * SCOPED_TRACE names the failing row. The emulator test writes a process-wide variable, which it
 * removes when its loop is done.
 */
#include "Quillbox/platform/cloud/CloudOptions.h"
#include "Quillbox/platform/cloud/FirebaseRest.h"

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

QByteArray propertyList(const QByteArray &entries)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>)"
        + entries + "</dict></plist>";
}

TEST(CloudOptionsTest, ReadsTheThreeKeysAndRefusesAFileWithoutOne)
{
    // API_KEY occurs twice, first at the top level and then inside BUNDLE_FLAGS. Expecting
    // "AIza-key" shows that a nested entry does not replace the outer one, and that unrelated
    // strings, dictionaries and booleans are skipped.
    const QByteArray complete = "<key>CLIENT_ID</key><string>ignored</string>"
                                "<key>API_KEY</key><string>AIza-key</string>"
                                "<key>BUNDLE_FLAGS</key><dict><key>API_KEY</key><string>nested</string></dict>"
                                "<key>IS_ENABLED</key><true/>"
                                "<key>PROJECT_ID</key><string>demo-project</string>"
                                "<key>GOOGLE_APP_ID</key><string>1:123:ios:abc</string>";
    EXPECT_EQ(CloudOptions::fromPropertyList(propertyList(complete)),
              (CloudOptions{"AIza-key", "demo-project", "1:123:ios:abc"}));

    struct Case {
        const char *name;
        QByteArray xml;
    };
    // Each row must yield no options at all, not partly filled ones. Cutting at 120 bytes ends the
    // text inside the DOCTYPE line, before the first key.
    const Case refused[] = {
        {"no project id",
         propertyList("<key>API_KEY</key><string>k</string><key>GOOGLE_APP_ID</key><string>a</string>")},
        {"an empty api key",
         propertyList("<key>API_KEY</key><string></string><key>PROJECT_ID</key><string>p</string>"
                      "<key>GOOGLE_APP_ID</key><string>a</string>")},
        {"a key only nested",
         propertyList("<key>X</key><dict><key>API_KEY</key><string>k</string></dict>"
                      "<key>PROJECT_ID</key><string>p</string><key>GOOGLE_APP_ID</key><string>a</string>")},
        {"not XML", "{\"API_KEY\": \"k\"}"},
        {"cut short", propertyList(complete).left(120)},
        {"another root", "<dict><key>API_KEY</key><string>k</string></dict>"},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CloudOptions::fromPropertyList(c.xml), std::nullopt);
    }
    EXPECT_EQ(CloudOptions::fromFile(QStringLiteral("/nonexistent/options.plist")), std::nullopt);
}

TEST(CloudOptionsTest, AnEmulatorIsUsedOnlyOnALoopbackHost)
{
    struct Case {
        const char *value;
        std::optional<QString> used;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"127.0.0.1:8080", QStringLiteral("127.0.0.1:8080")},
        {"localhost:9099", QStringLiteral("localhost:9099")},
        {"[::1]:8080", QStringLiteral("[::1]:8080")},
        {"127.0.0.2:8080", QStringLiteral("127.0.0.2:8080")},
        {"10.0.0.5:8080", std::nullopt},
        {"emulator.example.com:8080", std::nullopt},
        {"localhost.example.com:8080", std::nullopt},
        {"127.0.0.1", std::nullopt},
        {"127.0.0.1:8080/path@evil.example.com", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        qputenv("QUILLBOX_TEST_EMULATOR_HOST", c.value);
        EXPECT_EQ(FirebaseRest::emulatorHost("QUILLBOX_TEST_EMULATOR_HOST"), c.used);
    }
    qunsetenv("QUILLBOX_TEST_EMULATOR_HOST");
}

} // namespace
