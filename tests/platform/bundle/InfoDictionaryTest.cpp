/*
 * Writes variants of Info.json, points QUILLBOX_INFO at the file and reloads the shared
 * dictionary, to show that a missing, broken or mistyped file yields empty strings rather than a
 * failure. A second test reads the file installed beside the program.
 */
#include "Quillbox/platform/bundle/InfoDictionary.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

using namespace quillbox;

TEST(InfoDictionary, ReadsKeysAndDeploymentSettingsAndSurvivesBadFiles)
{
    struct Case {
        const char *name;
        QByteArray content; // empty: no file at all
        QString gatewayHost;
        QString appId;
    };
    const Case cases[] = {
        {"well formed", R"({"FacebookAppID": "123", "deployment": {"gatewayHost": "gw.example"}})", "gw.example",
         "123"},
        {"missing file", "", "", ""},
        {"not JSON", "{ gatewayHost", "", ""},
        {"not an object", "[1, 2]", "", ""},
        {"wrong types are ignored", R"({"FacebookAppID": 5, "deployment": {"gatewayHost": ["x"]}})", "", ""},
        {"deployment not an object", R"({"FacebookAppID": "9", "deployment": "gw"})", "", "9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = test::TestEnvironment::root() + QStringLiteral("/Info.json");
        // The cases share one path: without this, "missing file" would still find the file of the
        // case before.
        QFile::remove(path);
        if (!c.content.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        qputenv("QUILLBOX_INFO", QFile::encodeName(path));
        InfoDictionary::reload();
        EXPECT_EQ(InfoDictionary::main().gatewayHost(), c.gatewayHost);
        // A bad entry is dropped alone: the last case keeps the id "9" though its deployment is a
        // string.
        EXPECT_EQ(InfoDictionary::main().value(QStringLiteral("FacebookAppID")), c.appId);
        EXPECT_EQ(InfoDictionary::main().webHost(), QString());
    }
}

TEST(InfoDictionary, TheInstalledFileSitsBesideTheProgram)
{
    // The test above leaves the variable set to its own file.
    qunsetenv("QUILLBOX_INFO");
    const InfoDictionary installed = InfoDictionary::fromFile(InfoDictionary::defaultPath());
    EXPECT_FALSE(installed.gatewayHost().isEmpty());
    EXPECT_FALSE(installed.webHost().isEmpty());
    EXPECT_EQ(InfoDictionary::resourceDirectory(), QCoreApplication::applicationDirPath());
}
