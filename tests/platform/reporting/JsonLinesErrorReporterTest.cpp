/*
 * Runs the reporter on real files and reads back what it leaves. captureMessage() adds one JSON
 * line to the report file and keeps that file readable by its owner alone. When a report would
 * take the file past its maximum size, the older lines move to a second file beside it, replacing
 * what was there, and reporting goes on in the shorter one. The tests check the rights, the place
 * of the cut and that no line is lost or broken.
 */
#include "Quillbox/platform/reporting/JsonLinesErrorReporter.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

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
        // A folder of its own for each case; the test does not create it, so the reporter has to.
        const QString path = test::TestEnvironment::root() + QStringLiteral("/state/%1/reports.jsonl").arg(c.name);
        if (c.leftReadable) {
            JsonLinesErrorReporter(path).captureMessage(QStringLiteral("first"));
            // Opens the rights up again after the first report, so that the next reporter has
            // something to correct.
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

TEST(JsonLinesErrorReporter, TheFileStaysUnderItsSizeItsOlderHalfMovedAside)
{
    const QString folder = test::TestEnvironment::root() + QStringLiteral("/state/rotation");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/reports.jsonl");
    const QString older = folder + QStringLiteral("/reports.1.jsonl");
    // Reports an earlier run left, up to just below the size, and an older file it replaces.
    QByteArray earlier;
    // Ends at the first size of at least the maximum minus 100. A line is only some thirty bytes
    // long, so the file stays under the maximum, while the 200 letters reported below no longer
    // fit.
    for (int index = 0; earlier.size() < JsonLinesErrorReporter::maximumFileSize - 100; ++index)
        earlier += R"({"message":"earlier )" + QByteArray::number(index) + R"("})" + '\n';
    for (const auto &[file, bytes] :
         {std::pair{path, earlier}, std::pair{older, QByteArray("{\"message\":\"oldest\"}\n")}}) {
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        ASSERT_EQ(written.write(bytes), bytes.size());
    }

    JsonLinesErrorReporter reporter(path);
    EXPECT_EQ(reporter.olderFilePath(), older);
    reporter.captureMessage(QString(200, u'n'));

    const auto read = [](const QString &name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray current = read(path);
    const QByteArray moved = read(older);
    EXPECT_LT(current.size(), JsonLinesErrorReporter::maximumFileSize);
    // The cut falls on a line end near the middle, not at an exact byte, hence the range from one
    // third to two thirds.
    EXPECT_GT(moved.size(), JsonLinesErrorReporter::maximumFileSize / 3);
    EXPECT_LT(moved.size(), JsonLinesErrorReporter::maximumFileSize * 2 / 3);
    // Whole lines, in order, nothing lost but the oldest file's.
    EXPECT_TRUE(moved.startsWith(R"({"message":"earlier 0"})"));
    EXPECT_TRUE(moved.endsWith('\n'));
    // The moved part and the start of the current file must join up to the earlier bytes exactly.
    // With 1000 bytes before and 510 moved, the first 490 of the current file are old lines.
    EXPECT_EQ(moved + current.left(earlier.size() - moved.size()), earlier);
    // What follows the old lines is the new report alone; anything more would not parse as a
    // single object.
    const QJsonObject last = QJsonDocument::fromJson(current.sliced(earlier.size() - moved.size())).object();
    EXPECT_EQ(last.value(QStringLiteral("message")).toString(), QString(200, u'n'));
    EXPECT_EQ(QFile::permissions(older) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());

    // The next reports go on in the smaller file.
    reporter.captureMessage(QStringLiteral("next"));
    // The shortened file has room again, so a further report moves nothing.
    EXPECT_EQ(read(older), moved);
    EXPECT_TRUE(read(path).endsWith("\"}\n"));
}
