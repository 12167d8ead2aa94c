/*
 * Pins the line a Logger prints, the text it sends to the error reporter, the names of its levels
 * and the scopes attached to reports. Printed output is checked by capturing standard output
 * around a single call. Reports are checked through a RecordingErrorReporter, which receives what
 * goes to the shared reporter while it exists, so it has to be created before the call under test.
 */
#include "Quillbox/core/Logger.h"
#include "Quillbox/core/ReportScopeConfiguration.h"
#include "support/RecordingErrorReporter.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quillbox;

namespace {

// Whatever the callback prints is collected and returned, line end included. googletest allows one
// stdout capture at a time, so these calls can't be nested.
QString capturedLine(const std::function<void()> &write)
{
    testing::internal::CaptureStdout();
    write();
    return QString::fromStdString(testing::internal::GetCapturedStdout());
}

} // namespace

TEST(Logger, WritesOneLineInTheFixedFormat)
{
    struct Case {
        const char *name;
        QString label;
        Logger::Level level;
        QList<LogItem> items;
        QString expected;
    };
    const std::runtime_error failure("grammar failed with status 500");
    // Items of different types are rendered one by one and joined by single blanks: 42, 2.5 and
    // the exception become "42 2.5 grammar failed with status 500", the exception giving its
    // what() text. With no items, the blank after the colon is still written.
    const Case cases[] = {
        {"text at error",
         "Word",
         Logger::Level::Error,
         {QStringLiteral("save failed")},
         "BX: [Word] - ERROR: save failed\n"},
        {"items joined by blanks",
         "Word",
         Logger::Level::Info,
         {"one", "two", "three"},
         "BX: [Word] - INFO: one two three\n"},
        {"empty list keeps the blank",
         "AIGatewayService",
         Logger::Level::Warning,
         {},
         "BX: [AIGatewayService] - WARNING: \n"},
        {"numbers and errors",
         "AIGatewayService",
         Logger::Level::Error,
         {42, 2.5, failure},
         "BX: [AIGatewayService] - ERROR: 42 2.5 grammar failed with status 500\n"},
        {"text kept as it is",
         "L",
         Logger::Level::Info,
         {QStringLiteral("a  \"b\"\tc")},
         "BX: [L] - INFO: a  \"b\"\tc\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The whole captured text is compared, so a second line or a missing line end fails as
        // well.
        EXPECT_EQ(capturedLine([&] { Logger(c.label).write(c.level, c.items); }), c.expected);
    }
}

TEST(Logger, LogAndReportWritesErrorAndCapturesDebugRendering)
{
    struct Case {
        const char *name;
        QList<LogItem> items;
        QString line;
        QString report;
    };
    const std::runtime_error failure("disk full");
    // The printed line has the text as given, while the report shows a bracketed list with texts
    // quoted and escaped. So a, line break, b is printed over two lines but reported as \n inside
    // quotes. Errors appear in the report without quotes, which tells them apart from texts.
    const Case cases[] = {
        {"one text",
         {QStringLiteral("Save failed: disk full")},
         "BX: [Word] - ERROR: Save failed: disk full\n",
         "[\"Save failed: disk full\"]"},
        {"embedded quote and backslash",
         {QStringLiteral("say \"hi\" \\ now")},
         "BX: [Word] - ERROR: say \"hi\" \\ now\n",
         "[\"say \\\"hi\\\" \\\\ now\"]"},
        {"control characters", {QStringLiteral("a\nb\tc")}, "BX: [Word] - ERROR: a\nb\tc\n", "[\"a\\nb\\tc\"]"},
        {"text and error",
         {QStringLiteral("Fetch failed:"), failure},
         "BX: [Word] - ERROR: Fetch failed: disk full\n",
         "[\"Fetch failed:\", disk full]"},
        {"no items", {}, "BX: [Word] - ERROR: \n", "[]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new reporter for each case starts with no reports, so the count of one below belongs
        // to this case alone.
        test::RecordingErrorReporter reporter;
        EXPECT_EQ(capturedLine([&] { Logger(QStringLiteral("Word")).logAndReport(c.items); }), c.line);
        ASSERT_EQ(reporter.reports().size(), 1);
        EXPECT_EQ(reporter.reports().first().message, c.report);
        // logAndReport() attaches no scope, unlike a message captured with one of the scope
        // configurations tested below.
        EXPECT_FALSE(reporter.reports().first().scope.has_value());
    }
}

TEST(Logger, LevelsAreMadeFromTheirExactNames)
{
    struct Case {
        QString text;
        std::optional<Logger::Level> level;
    };
    // Matching is exact: other casing, a trailing blank and empty text all give no level.
    const Case cases[] = {
        {"INFO", Logger::Level::Info}, {"ERROR", Logger::Level::Error}, {"WARNING", Logger::Level::Warning},
        {"info", std::nullopt},        {"Error", std::nullopt},         {"", std::nullopt},
        {"INFO ", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Logger::levelFromText(c.text), c.level);
        // Checks the way back from level to text, which is possible only where a level was
        // recognised; an empty optional must not be dereferenced.
        if (c.level) {
            EXPECT_EQ(Logger::levelText(*c.level), c.text);
        }
    }
}

TEST(ReportScopeConfiguration, FillsLevelLoggerTagTagsExtrasAndFingerprint)
{
    struct Case {
        const char *name;
        QMap<QString, QString> tags;
        QVariantMap extras;
        std::optional<QStringList> fingerprint;
        ReportScope::Level level;
        QMap<QString, QString> expectedTags;
    };
    // The label supplies the "logger" tag and the caller's tags are laid over it: "stage" is added
    // beside it, whereas a caller's own "logger" replaces it. An absent fingerprint has to stay
    // absent and not turn into an empty list.
    const Case cases[] = {
        {"empty tags give only the logger tag",
         {},
         {},
         std::nullopt,
         ReportScope::Level::Info,
         {{"logger", "AIGatewayService"}}},
        {"tags, extras and fingerprint",
         {{"stage", "transport"}},
         {{"elapsed_ms", 12}, {"error", "lost"}},
         QStringList{"ai-gateway", "/v3/grammar"},
         ReportScope::Level::Error,
         {{"logger", "AIGatewayService"}, {"stage", "transport"}}},
        {"a caller's logger tag replaces the label",
         {{"logger", "Other"}},
         {},
         std::nullopt,
         ReportScope::Level::Error,
         {{"logger", "Other"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingErrorReporter reporter;
        // Yields a configuration to be handed over with the message. Its effect can be seen only
        // in the scope recorded after captureMessage().
        const auto configure = c.level == ReportScope::Level::Info
            ? infoReportScope(QStringLiteral("AIGatewayService"), c.tags, c.extras, c.fingerprint)
            : errorReportScope(QStringLiteral("AIGatewayService"), c.tags, c.extras, c.fingerprint);
        ErrorReporter::shared().captureMessage(QStringLiteral("message"), configure);
        ASSERT_EQ(reporter.reports().size(), 1);
        const ReportScope scope = *reporter.reports().first().scope;
        EXPECT_EQ(scope.level(), c.level);
        EXPECT_EQ(scope.tags(), c.expectedTags);
        EXPECT_EQ(scope.extras(), c.extras);
        EXPECT_EQ(scope.fingerprint(), c.fingerprint);
    }
}
