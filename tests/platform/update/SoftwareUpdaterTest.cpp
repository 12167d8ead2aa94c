/*
 * Checks how an update feed is parsed, how its versions are compared and what a whole update check
 * reports. The parser and the comparison are tested on fixed text; the full check runs against a
 * loopback gateway that serves a chosen status and body. A result carries an update, a plain up to
 * date answer or a failure with its reason, and the cases make sure that an update is never
 * present together with a failure.
 */
#include "Quillbox/platform/update/SoftwareUpdater.h"

#include "support/AwaitTask.h"
#include "support/LoopbackGateway.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using Kind = SoftwareUpdater::Result::Kind;

// Two releases, the newer one second, with the version in the places feeds put it.
const QByteArray twoReleases = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:rel="http://example.com/xml-namespaces/release">
  <channel>
    <title>Quillbox</title>
    <item>
      <title>Version 1.2</title>
      <rel:shortVersionString>1.2</rel:shortVersionString>
      <description><![CDATA[<ul><li>Faster</li></ul>]]></description>
      <link>https://quillbox.example/releases/1.2</link>
      <enclosure url="https://quillbox.example/quillbox-1.2.tar.gz" rel:version="120" length="10"/>
    </item>
    <item>
      <title>Version 1.10</title>
      <description>Checks as you type.</description>
      <rel:releaseNotesLink>https://quillbox.example/releases/1.10</rel:releaseNotesLink>
      <enclosure url="https://quillbox.example/quillbox-1.10.tar.gz" rel:shortVersionString="1.10"/>
    </item>
  </channel>
</rss>)";

TEST(AppcastFeedTest, ReadsEveryReleaseWithAVersion)
{
    const std::optional<QList<AppcastFeed::Item>> items = AppcastFeed::parse(twoReleases);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2);
    // The version comes from the child element 1.2, not from the enclosure's rel:version of 120,
    // and the CDATA notes keep their list markup.
    EXPECT_EQ(items->at(0),
              (AppcastFeed::Item{.title = QStringLiteral("Version 1.2"),
                                 .version = QStringLiteral("1.2"),
                                 .notes = QStringLiteral("<ul><li>Faster</li></ul>"),
                                 .page = QUrl(QStringLiteral("https://quillbox.example/releases/1.2"))}));
    // Here the version stands only as an attribute of the enclosure, and the page comes from the
    // release notes link because the item has no plain link.
    EXPECT_EQ(items->at(1).version, QStringLiteral("1.10"));
    EXPECT_EQ(items->at(1).page, QUrl(QStringLiteral("https://quillbox.example/releases/1.10")));
    // Compared as text, 1.10 would sort before 1.2; compared by numbers, 10 is above 2, so the
    // second item is the newest.
    EXPECT_EQ(AppcastFeed::newest(*items)->version, QStringLiteral("1.10"));
}

TEST(AppcastFeedTest, OnlyWebPagesAreKeptAsReleasePages)
{
    const QByteArray feed = R"(<rss><channel><item><version>2.0</version>
        <link>file:///etc/passwd</link></item></channel></rss>)";
    const std::optional<QList<AppcastFeed::Item>> items = AppcastFeed::parse(feed);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1);
    // The item survives with its version; only the page is dropped, as its address is a file and
    // not a web page.
    EXPECT_TRUE(items->first().page.isEmpty());
}

TEST(AppcastFeedTest, VersionsCompareNumberByNumber)
{
    struct Case {
        const char *candidate;
        const char *current;
        bool newer;
    };
    // Parts are compared as numbers, so 1.10 beats 1.9. A missing part counts as zero, which makes
    // 1.2.0 equal to 1.2 and neither newer. A candidate without numbers, such as beta, is never
    // offered over 1.0, while an empty current version is older than 1.0.
    const Case cases[] = {
        {"1.10", "1.9", true}, {"1.2", "1.2", false}, {"1.2.0", "1.2", false}, {"1.2.1", "1.2", true},
        {"0.9", "1.0", false}, {"2", "1.99.9", true}, {"beta", "1.0", false},  {"1.0", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.candidate) + " against " + c.current);
        EXPECT_EQ(AppcastFeed::isNewer(QString::fromLatin1(c.candidate), QString::fromLatin1(c.current)), c.newer);
    }
}

class SoftwareUpdaterTest : public testing::Test
{
protected:
    // Runs one complete check with a new updater, so no state passes from one case to the next.
    // The gateway must have been given its answer for /appcast.xml before this is called.
    SoftwareUpdater::Result check(const QString &currentVersion)
    {
        const QUrl feed(gateway.baseAddress().toString() + QStringLiteral("/appcast.xml"));
        const SoftwareUpdater updater({.feed = feed, .currentVersion = currentVersion});
        return *test::awaitTask(updater.checkForUpdates()).value;
    }

    test::LoopbackGateway gateway;
};

TEST_F(SoftwareUpdaterTest, TellsANewerReleaseFromTheRunningOne)
{
    gateway.on("/appcast.xml").respond(200, twoReleases, "application/rss+xml");
    struct Case {
        const char *current;
        Kind kind;
    };
    // The feed's newest release is 1.10, so the three cases stand below, at and above it. A
    // running 2.0 is up to date: an older release is not offered as an update.
    const Case cases[] = {{"1.9", Kind::UpdateAvailable}, {"1.10", Kind::UpToDate}, {"2.0", Kind::UpToDate}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.current);
        const SoftwareUpdater::Result result = check(QString::fromLatin1(c.current));
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.currentVersion, QString::fromLatin1(c.current));
        EXPECT_TRUE(result.error.isEmpty());
        if (c.kind == Kind::UpdateAvailable) {
            ASSERT_TRUE(result.update);
            EXPECT_EQ(result.update->version, QStringLiteral("1.10"));
        } else {
            EXPECT_FALSE(result.update);
        }
    }
    // The answer is registered once and serves every case; three checks make exactly three
    // requests, so a check neither repeats its request nor reuses an earlier reply.
    EXPECT_EQ(gateway.requests().size(), 3);
    EXPECT_EQ(gateway.requests().first().method, "GET");
}

TEST_F(SoftwareUpdaterTest, AFeedThatCannotBeReadFailsWithAReason)
{
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        const char *error;
    };
    // The malformed feed breaks off inside a closing tag after a complete version, and that
    // version must not be used. The HTML page is well formed but no feed, and a feed whose items
    // have no version counts as unreadable, not as up to date. For the 503 the reason names the
    // status instead of the body.
    const Case cases[] = {
        {"malformed", 200, "<rss><channel><item><version>2.0</version></chan", "could not be read"},
        {"not a feed", 200, "<html><body>Not found</body></html>", "could not be read"},
        {"no versions", 200, "<rss><channel><item><title>Soon</title></item></channel></rss>", "could not be read"},
        {"server error", 503, "busy", "status 503"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Registered again in each round, so that the check below gets this case's status and body
        // and not those of the case before.
        gateway.on("/appcast.xml").respond(c.status, c.body, "application/xml");
        const SoftwareUpdater::Result result = check(QStringLiteral("1.0"));
        EXPECT_EQ(result.kind, Kind::Failed);
        EXPECT_TRUE(result.error.contains(QString::fromLatin1(c.error))) << result.error.toStdString();
        EXPECT_FALSE(result.update);
    }
}

TEST(SoftwareUpdaterFailureTest, AnUnreachableServerFailsWithAReason)
{
    // Listening without a port number lets the system pick a free one. Closing the socket again
    // leaves a port where nothing answers, so the connection is refused at once and no outside
    // host is involved.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    const SoftwareUpdater updater(
        {.feed = QUrl(QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(port)), .currentVersion = "1.0"});

    const SoftwareUpdater::Result result = *test::awaitTask(updater.checkForUpdates()).value;

    EXPECT_EQ(result.kind, Kind::Failed);
    EXPECT_TRUE(result.error.startsWith(QStringLiteral("The update server could not be reached")))
        << result.error.toStdString();
}

TEST(SoftwareUpdaterFailureTest, OnlyHttpsFeedsAreReadOutsideThisMachine)
{
    struct Case {
        const char *feed;
        bool acceptable;
    };
    const Case cases[] = {
        {"https://quillbox.app/appcast.xml", true},  {"http://quillbox.app/appcast.xml", false},
        {"http://127.0.0.1:8080/appcast.xml", true}, {"http://localhost/appcast.xml", true},
        {"file:///tmp/appcast.xml", false},          {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.feed);
        EXPECT_EQ(SoftwareUpdater::isAcceptableFeed(QUrl(QString::fromLatin1(c.feed))), c.acceptable);
    }
    // The check applies the same rule itself: a refused address is reported as if no feed had been
    // set, not as a network error.
    const SoftwareUpdater plain(
        {.feed = QUrl(QStringLiteral("http://quillbox.app/appcast.xml")), .currentVersion = "1.0"});
    const SoftwareUpdater::Result result = *test::awaitTask(plain.checkForUpdates()).value;
    EXPECT_EQ(result.kind, Kind::Failed);
    EXPECT_EQ(result.error, QStringLiteral("No update feed is configured."));
}

} // namespace
} // namespace quillbox
