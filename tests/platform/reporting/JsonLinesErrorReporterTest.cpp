#include "Quillbox/platform/reporting/JsonLinesErrorReporter.h"

#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quillbox;

TEST(JsonLinesErrorReporter, TheReportFileIsItsUsersOnly)
{
    constexpr QFileDevice::Permissions ownerOnly
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    struct Case {
        const char *name;
        // A file an older version left readable by everyone.
        bool leftReadable;
    };
    const Case cases[] = {{"new file", false}, {"file left readable", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = test::TestEnvironment::root() + QStringLiteral("/state/%1/reports.jsonl").arg(c.name);
        if (c.leftReadable) {
            JsonLinesErrorReporter(path).captureMessage(QStringLiteral("first"));
            ASSERT_TRUE(QFile::setPermissions(path, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        JsonLinesErrorReporter reporter(path);
        reporter.captureMessage(QStringLiteral("Document /home/someone/letter.txt failed"));
        EXPECT_EQ(QFile::permissions(path), ownerOnly);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().contains("letter.txt"));
    }
}
