/*
 * Runs the translation and analysis streams against a loopback gateway that plays scripted events,
 * delays, stalls and failures. A test scripts a path, starts a stream through the shared workflow
 * service and drains it into the values received and the final error, then often looks at the
 * request the gateway saw. Updates are cumulative and a stream keeps only the newest unread one,
 * so where several deltas follow each other the number of values depends on timing, and the checks
 * allow for that. The eligibility test at the end calls a plain function and needs no gateway.
 */
#include "Quillbox/core/TranslationWorkflowService.h"
#include "Quillbox/core/AIGatewayError.h"
#include "Quillbox/core/InstallationIdentity.h"
#include "support/SpinUntil.h"
#include "tests/core/GatewayTesting.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace quillbox;
using namespace quillbox::test;
using namespace std::chrono_literals;
using Gateway = LoopbackGateway;
using TranslationUpdate = TranslationWorkflowService::TranslationStreamUpdate;
using AnalysisUpdate = TranslationWorkflowService::AnalysisStreamUpdate;

namespace {

// Builds one complete server-sent event. JSON encoding escapes line breaks inside the delta, so
// they cannot end the data line early, and the blank line at the end closes the event.
Gateway::Chunk chunkEvent(const QString &delta)
{
    return Gateway::Chunk(
        "event: chunk\ndata: " + QJsonDocument(QJsonObject{{"delta", delta}}).toJson(QJsonDocument::Compact) + "\n\n");
}

class WorkflowTest : public GatewayTest
{
protected:
    TranslationWorkflowService &workflow = TranslationWorkflowService::shared();

    // Needs at least one request to have arrived, since last() on an empty list is not allowed.
    QJsonObject lastBody() const { return QJsonDocument::fromJson(gateway.requests().last().body).object(); }
};

} // namespace

TEST_F(WorkflowTest, EveryDeltaGivesTheWholeTranslationSoFar)
{
    gateway.on("/v2/translate/stream").stream({chunkEvent("Hallo"), chunkEvent(" Welt"), "event: done\ndata: {}\n"});
    // The source language goes in as the code "en" and leaves as the name "English" in the body
    // checked below; the target is passed as a name already.
    auto stream = workflow.translationStream("Hello world", QStringLiteral("en"), "German", "casual");
    const StreamOutcome<TranslationUpdate> outcome = drain(stream);
    EXPECT_FALSE(outcome.error);
    // A consumer that keeps up sees each; one that falls behind only the newest, but always the last.
    const QList<TranslationUpdate> every{{"Hallo", QStringLiteral("en")}, {"Hallo Welt", QStringLiteral("en")}};
    ASSERT_FALSE(outcome.values.isEmpty());
    // Compares with the tail of the full list: one value received leaves only "Hallo Welt" to
    // match, two leave both.
    EXPECT_EQ(outcome.values, every.mid(every.size() - outcome.values.size()));

    const auto request = gateway.requests().last();
    EXPECT_EQ(request.header("Accept"), QByteArray("text/event-stream"));
    EXPECT_EQ(request.header("Authorization"), QByteArray("Bearer ") + FakeCloudAuth::defaultToken);
    // The body is compared as bytes, so the order of the JSON fields counts as well as their
    // values.
    EXPECT_EQ(
        request.body,
        R"({"text":"Hello world","fromLanguage":"English","toLanguage":"German","translationStyle":"casual","installationId":")"
            + InstallationIdentity::shared().installationId().toUtf8() + R"("})");
}

TEST_F(WorkflowTest, ABurstOfDeltasReachesAConsumerThatFellBehindAsTheNewestText)
{
    QByteArray burst;
    QString whole;
    // Joins a thousand separate events into a single chunk, so that far more updates are produced
    // than a consumer can take one at a time.
    for (int i = 0; i < 1000; ++i) {
        const QString delta = QStringLiteral("w%1 ").arg(i);
        whole += delta;
        burst += chunkEvent(delta).bytes;
    }
    gateway.on("/v2/translate/stream").stream({Gateway::Chunk(burst), "event: done\ndata: {}\n"});
    auto stream = workflow.translationStream("text", QStringLiteral("en"), "German", "formal");
    const StreamOutcome<TranslationUpdate> outcome = drain(stream);
    EXPECT_FALSE(outcome.error);
    ASSERT_FALSE(outcome.values.isEmpty());
    EXPECT_EQ(outcome.values.last().translatedText, whole);
    // Deltas that came in one read are one update: the stream holds only its newest unread text.
    EXPECT_LT(outcome.values.size(), 100);
    // Skipping updates must not break accumulation: whatever arrives is the text from its very
    // beginning, never a lone delta.
    for (const TranslationUpdate &update : outcome.values)
        EXPECT_TRUE(whole.startsWith(update.translatedText));
}

TEST_F(WorkflowTest, ASourceWithoutADisplayNameIsSentAsUnknown)
{
    gateway.on("/v2/translate/stream").stream({chunkEvent("x")});
    for (const std::optional<QString> &code : {std::optional<QString>(), std::optional<QString>("xx")}) {
        SCOPED_TRACE(qPrintable(code.value_or("none")));
        auto stream = workflow.translationStream("text", code, "German", "formal");
        const StreamOutcome<TranslationUpdate> outcome = drain(stream);
        EXPECT_EQ(lastBody().value("fromLanguage").toString(), QStringLiteral("Unknown"));
        ASSERT_EQ(outcome.values.size(), 1);
        // The update hands back the code exactly as it was passed, null or "xx", although the
        // request said "Unknown" for both.
        EXPECT_EQ(outcome.values.first().detectedSourceLanguage, code);
    }
}

TEST_F(WorkflowTest, ABlankOrEmptyTranslationEndsWithAnInvalidResponse)
{
    struct Case {
        const char *name;
        QList<Gateway::Step> steps;
        // Each delta's update, or only the newest when both came in one read.
        QList<QString> updates;
    };
    // Blank text is still delivered while it streams. Only at the end, when the whole text is
    // known to be blank, does the stream fail.
    const Case cases[] = {
        {"only spaces and line breaks", {chunkEvent(" "), chunkEvent("\n \r\n")}, {" ", " \n \r\n"}},
        {"no delta at all", {"event: done\ndata: {}\n"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the script of the previous case, so that this one is answered by its own steps
        // only.
        gateway.on("/v2/translate/stream") = {};
        gateway.on("/v2/translate/stream").stream(c.steps);
        auto stream = workflow.translationStream("text", std::nullopt, "German", "formal");
        const StreamOutcome<TranslationUpdate> outcome = drain(stream);
        QList<QString> texts;
        for (const TranslationUpdate &update : outcome.values)
            texts.append(update.translatedText);
        // When both blank deltas came in one read, a single text arrives and is matched with the
        // last entry, " \n \r\n". The case without deltas expects no updates, so it always takes
        // the other branch.
        if (texts.size() < c.updates.size())
            EXPECT_EQ(texts, c.updates.mid(c.updates.size() - 1));
        else
            EXPECT_EQ(texts, c.updates);
        const auto error = errorAs<AIGatewayError>(outcome.error);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->errorCase(), AIGatewayError::Case::InvalidResponse);
    }
}

TEST_F(WorkflowTest, TheGatewaysFailuresReachTheConsumerUnchanged)
{
    // This failure is an HTTP status in place of a stream; the second one below is an error event
    // after the stream has begun. The consumer must be able to tell them apart by the error's
    // case, status code or reason.
    gateway.on("/v2/translate/stream").respond(503, "busy", "text/plain");
    auto stream = workflow.translationStream("text", std::nullopt, "German", "formal");
    const auto error = errorAs<AIGatewayError>(drain(stream).error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCase(), AIGatewayError::Case::HttpStatus);
    EXPECT_EQ(error->statusCode(), 503);

    gateway.on("/v1/word-analysis").stream({chunkEvent("- Katze"), "event: error\ndata: {\"message\":\"quota\"}\n"});
    auto analysis = workflow.analysisStream("cat", "Katze", "English", "German");
    const StreamOutcome<AnalysisUpdate> outcome = drain(analysis);
    // The delta sent ahead of the error event still has to arrive, because the error ends the
    // stream after it.
    EXPECT_EQ(outcome.values.size(), 1);
    const auto serverError = errorAs<AIGatewayError>(outcome.error);
    ASSERT_TRUE(serverError);
    EXPECT_EQ(serverError->reason(), QStringLiteral("quota"));
}

TEST_F(WorkflowTest, AnalysisUpdatesCarryTheParseOfEverythingSoFar)
{
    // The section marker is cut in two across the chunks, so it is only found if the parse runs
    // over the joined text and not over each delta.
    gateway.on("/v1/word-analysis").stream({chunkEvent("- Katze\n- Kater<<<SEC"), chunkEvent("TION>>>A pet.")});
    auto stream = workflow.analysisStream("cat", "Katze", "English", "German");
    const StreamOutcome<AnalysisUpdate> outcome = drain(stream);
    // The script has no done event: the end of the response alone must finish the analysis without
    // an error.
    EXPECT_FALSE(outcome.error);
    // The first update goes by when both deltas came in one read.
    ASSERT_FALSE(outcome.values.isEmpty());
    ASSERT_LE(outcome.values.size(), 2);
    if (outcome.values.size() == 2) {
        EXPECT_EQ(outcome.values[0].rawText, QStringLiteral("- Katze\n- Kater<<<SEC"));
    }
    const AnalysisUpdate &last = outcome.values.last();
    EXPECT_EQ(last.rawText, QStringLiteral("- Katze\n- Kater<<<SECTION>>>A pet."));
    EXPECT_EQ(last.response.translations, (QStringList{"Katze", "Kater"}));
    EXPECT_EQ(last.response.analysis, QStringLiteral("A pet."));

    const QJsonObject body = lastBody();
    EXPECT_EQ(body.value("word").toString(), QStringLiteral("cat"));
    EXPECT_EQ(body.value("sourceLanguage").toString(), QStringLiteral("English"));
    EXPECT_EQ(body.value("targetLanguage").toString(), QStringLiteral("German"));
    // The caller does not pass the app language; the service adds it to the body itself.
    EXPECT_EQ(body.value("appLanguage").toString(), TranslationWorkflowService::appLanguage());
    EXPECT_FALSE(body.value("appLanguage").toString().isEmpty());
}

TEST_F(WorkflowTest, AnIneligibleTextGetsNoAnalysisAndNoRequest)
{
    QStringList words;
    // Makes 26 words, one above the limit of 25. They go in as the second text, which shows that
    // it is checked too, since "cat" alone would pass.
    for (int index = 0; index < 26; ++index)
        words.append(QStringLiteral("w"));
    auto stream = workflow.analysisStream("cat", words.join(' '), "English", "German");
    const StreamOutcome<AnalysisUpdate> outcome = drain(stream);
    EXPECT_FALSE(outcome.error);
    EXPECT_TRUE(outcome.values.isEmpty());
    EXPECT_TRUE(gateway.requests().isEmpty());
    // Eligibility is decided ahead of authentication: not even a token is asked for.
    EXPECT_EQ(auth.idTokenRefreshCount(), 0);
}

TEST_F(WorkflowTest, DroppingTheConsumerStopsTheProducerAndTheReader)
{
    // The script ends in a stall and not in a done event, so the response does not finish by
    // itself. Draining stops after one value, and the disconnect awaited below has to come from
    // the client giving up.
    gateway.on("/v2/translate/stream")
        .stream({chunkEvent("Hal"), Gateway::Delay{30ms}, chunkEvent("lo"), Gateway::Stall{}});
    auto stream = workflow.translationStream("Hello", QStringLiteral("en"), "German", "formal");
    const StreamOutcome<TranslationUpdate> outcome = drain(stream, 1);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.values.size(), 1);
    EXPECT_TRUE(gateway.waitForDisconnect());
    // The condition is never true, so this simply keeps events running for 50 ms. That is longer
    // than the scripted delay and gives a late failure report time to show up.
    spinUntil([] { return false; }, 50ms);
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST(WordAnalysisEligibility, CountsPerceivedCharactersAndSpaceSeparatedWords)
{
    struct Case {
        const char *name;
        QString text;
        bool eligible;
    };
    const auto repeated = [](const QString &piece, int count) {
        QString text;
        for (int index = 0; index < count; ++index)
            text += piece;
        return text;
    };
    const auto words = [](int count, const QString &separator) {
        QStringList list;
        for (int index = 0; index < count; ++index)
            list.append(QStringLiteral("w"));
        return list.join(separator);
    };
    // Both limits are inclusive: 200 characters and 25 words. An "e" with a combining accent takes
    // two code units, as does an emoji, so 200 of them are 400 units and pass only if perceived
    // characters are counted. Two runs of 13 words joined by a no-break space make 26 words, while
    // line breaks do not separate words at all.
    const Case cases[] = {
        {"200 characters", repeated("a", 200), true},
        {"201 characters", repeated("a", 201), false},
        {"200 characters inside surrounding blanks", "  \n" + repeated("a", 200) + "\t ", true},
        {"200 letters with combining marks", repeated(QStringLiteral("e\u0301"), 200), true},
        {"200 emoji", repeated(QStringLiteral("\U0001F600"), 200), true},
        {"201 emoji", repeated(QStringLiteral("\U0001F600"), 201), false},
        {"25 words", words(25, " "), true},
        {"26 words", words(26, " "), false},
        {"26 words split by tabs and no-break spaces", words(13, "\t") + QChar(0x00a0) + words(13, "\t"), false},
        {"thirty lines of one word are one word", words(30, "\n"), true},
        {"white space only", " \t\n ", false},
        {"empty", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isEligibleForWordAnalysis(c.text), c.eligible);
    }
}
