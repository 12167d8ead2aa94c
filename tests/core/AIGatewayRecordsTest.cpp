/*
 * Pins the JSON contract of the gateway's records: the exact bytes a request encodes to, which
 * answers decode and which are refused, and the names and codes that chat modes and gateway errors
 * carry. Requests are compared as whole byte strings, so key order and left-out keys count as much
 * as the values. Answers start as literal JSON, are first checked for decoding or throwing, and
 * then for the values they yield. The tests share no state, so each can be run or changed alone.
 */
#include "Quillbox/core/AIGatewayError.h"
#include "Quillbox/core/AIGatewayService.h"
#include "Quillbox/core/AnyEncodable.h"
#include "Quillbox/core/ChatRequest.h"
#include "Quillbox/core/GrammarRequest.h"
#include "Quillbox/core/GrammarResponse.h"
#include "Quillbox/core/GrammarSpansRequest.h"
#include "Quillbox/core/GrammarSpansResponse.h"
#include "Quillbox/core/ImageTranslateRequest.h"
#include "Quillbox/core/ImageTranslateResponse.h"
#include "Quillbox/core/SSEChunk.h"
#include "Quillbox/core/SSEError.h"
#include "Quillbox/core/TranslateRequest.h"
#include "Quillbox/core/WordAnalysisRequest.h"
#include "Quillbox/platform/network/JsonDecoder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quillbox;

namespace {

// A new encoder for each call keeps the bytes of one body from running into those of the next.
QByteArray encoded(const AnyEncodable &body)
{
    JsonEncoder encoder;
    body.encode(encoder);
    return encoder.data();
}

} // namespace

TEST(AIGatewayRecords, RequestsWriteExactlyTheirKeysInDeclaredOrder)
{
    // Holding the body as AnyEncodable lets records of different types share one table.
    struct Case {
        const char *name;
        AnyEncodable body;
        QByteArray json;
    };
    const QStringList none;
    // Empty and absent differ here. An empty list is written as [] and an empty string as "", but
    // a context of std::nullopt drops its key, so "customRules":[] is followed directly by
    // "installationId". A context of " " is a value and is written untrimmed.
    const Case cases[] = {
        {"translate", TranslateRequest{"Hallo", "German", "English", "formal", "ID"},
         R"({"text":"Hallo","fromLanguage":"German","toLanguage":"English","translationStyle":"formal","installationId":"ID"})"},
        {"word analysis", WordAnalysisRequest{"cat", "Katze", "English", "German", "en", "ID"},
         R"({"word":"cat","translation":"Katze","sourceLanguage":"English","targetLanguage":"German","appLanguage":"en","installationId":"ID"})"},
        {"chat", ChatRequest{{{"user", "Hi"}, {"assistant", "Hello"}}, ChatMode::HowWeUse, "ID"},
         R"({"messages":[{"role":"user","content":"Hi"},{"role":"assistant","content":"Hello"}],"mode":"howWeUse","installationId":"ID"})"},
        {"chat without messages", ChatRequest{{}, ChatMode::General, "ID"},
         R"({"messages":[],"mode":"general","installationId":"ID"})"},
        {"grammar with an empty text", GrammarRequest{"", "en", "ID"},
         R"({"text":"","language":"en","installationId":"ID"})"},
        {"localize", AIGatewayService::LocalizeRequest{{"a", "b"}, "de"},
         R"({"messages":["a","b"],"appLanguage":"de"})"},
        {"image with no texts", ImageTranslateRequest{none, "fr", "ID"},
         R"({"texts":[],"toLanguage":"fr","installationId":"ID"})"},
        {"spans without context", GrammarSpansRequest{"t", "en", "de", none, none, std::nullopt, "ID"},
         R"({"text":"t","language":"en","appLanguage":"de","spellingHints":[],"customRules":[],"installationId":"ID"})"},
        {"spans with a blank context", GrammarSpansRequest{"t", "en", "de", {"Quillbox"}, {"No passive"}, " ", "ID"},
         R"({"text":"t","language":"en","appLanguage":"de","spellingHints":["Quillbox"],"customRules":["No passive"],"context":" ","installationId":"ID"})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encoded(c.body), c.json);
    }
}

TEST(AIGatewayRecords, AnyEncodableAddsNoEnvelope)
{
    const GrammarRequest request{"text", "en", "ID"};
    const AnyEncodable body(request);
    // Encoding a copy also shows that the wrapper can be passed by value without losing its body.
    // The result has to equal the bare record's bytes, with no outer key around them.
    const AnyEncodable copy = body;
    EXPECT_EQ(encoded(copy), JsonEncoder::encode(request));
}

TEST(AIGatewayRecords, AnswersDecodeWholeOrNotAtAll)
{
    struct Case {
        const char *name;
        // The decoded value is thrown away. This table only asks whether decoding throws, which
        // lets four answer types share one signature.
        std::function<void()> decode;
        bool decodes;
    };
    // The inner lambda captures the bytes by value because it runs later, when the outer lambda's
    // parameter is already gone.
    const auto grammar = [](QByteArray json) { return [=]() { JsonDecoder::decode<GrammarResponse>(json); }; };
    const auto spans = [](QByteArray json) { return [=]() { JsonDecoder::decode<GrammarSpansResponse>(json); }; };
    const auto image = [](QByteArray json) { return [=]() { JsonDecoder::decode<ImageTranslateResponse>(json); }; };
    const auto chunk = [](QByteArray json) { return [=]() { JsonDecoder::decode<SSEChunk>(json); }; };
    // Members of a span without the braces, so that a row can put them in at %1 and add its own
    // occurrence after them.
    const char *span = R"("type":"t","message":"m","original":"o","suggestion":"s")";
    // A required key that is missing, null or of the wrong type fails the whole answer, even when
    // the fault sits in one list item; the item is not skipped. Unknown keys are ignored at the
    // top level and inside items. An occurrence has to be a whole JSON number: 0 passes, 2.5 and
    // the string "2" do not.
    const Case cases[] = {
        {"grammar with no changes", grammar(R"({"text":"x","changes":[]})"), true},
        {"grammar without changes", grammar(R"({"text":"x"})"), false},
        {"grammar with extra keys", grammar(R"({"text":"x","changes":[{"type":"a","text":"b","z":1}],"z":2})"), true},
        {"image item translated null", image(R"({"translations":[{"original":"a","translated":null}]})"), false},
        {"image item translated missing", image(R"({"translations":[{"original":"a"}]})"), false},
        {"chunk delta a number", chunk(R"({"delta":5})"), false},
        {"spans with no errors", spans(R"({"text":"x","errors":[]})"), true},
        {"spans without errors", spans(R"({"text":"x"})"), false},
        {"spans errors null", spans(R"({"text":"x","errors":null})"), false},
        {"span occurrence 0",
         spans((QStringLiteral(R"({"text":"x","errors":[{%1,"occurrence":0}]})").arg(span)).toUtf8()), true},
        {"span occurrence 2.5",
         spans((QStringLiteral(R"({"text":"x","errors":[{%1,"occurrence":2.5}]})").arg(span)).toUtf8()), false},
        {"span occurrence \"2\"",
         spans((QStringLiteral(R"({"text":"x","errors":[{%1,"occurrence":"2"}]})").arg(span)).toUtf8()), false},
        {"span without suggestion",
         spans(R"({"text":"x","errors":[{"type":"t","message":"m","original":"o","occurrence":1}]})"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The exception type is part of the check: anything other than JsonDecodingError fails the
        // row.
        if (c.decodes)
            EXPECT_NO_THROW(c.decode());
        else
            EXPECT_THROW(c.decode(), JsonDecodingError);
    }
}

TEST(AIGatewayRecords, DecodedValuesKeepOrderAndReadAbsentOptionals)
{
    // Equal changes are kept, not merged. The id is built from type and text, so both entries give
    // "spelling-cat", and code that needs unique keys within an answer cannot rely on it.
    const auto grammar = JsonDecoder::decode<GrammarResponse>(
        R"({"text":"x","changes":[{"type":"spelling","text":"cat"},{"type":"spelling","text":"cat"}]})");
    // ASSERT rather than EXPECT, since the lines below index into the list.
    ASSERT_EQ(grammar.changes.size(), 2);
    EXPECT_EQ(grammar.changes[0].id(), QStringLiteral("spelling-cat"));
    EXPECT_EQ(grammar.changes[0].id(), grammar.changes[1].id());

    const auto spans = JsonDecoder::decode<GrammarSpansResponse>(
        R"({"text":"x","extra":1,"errors":[{"type":"t","message":"m","original":"o","occurrence":3,"suggestion":"s","before":null,"z":0}]})");
    ASSERT_EQ(spans.errors.size(), 1);
    // The two trailing optionals come out the same by different routes: "before" is null in the
    // JSON, the other has no key at all.
    EXPECT_EQ(spans.errors[0], (GrammarErrorSpan{"t", "m", "o", 3, "s", std::nullopt, std::nullopt}));

    EXPECT_EQ(JsonDecoder::decode<SSEChunk>(R"({"delta":null})").delta, std::nullopt);
    EXPECT_EQ(JsonDecoder::decode<SSEChunk>(R"({})").delta, std::nullopt);
    // An empty delta is a present value, unlike null or a missing key. Comparing with QString()
    // works because Qt treats null and empty strings as equal.
    EXPECT_EQ(JsonDecoder::decode<SSEChunk>(R"({"delta":""})").delta, QString());
    EXPECT_EQ(JsonDecoder::decode<SSEError>(R"({})").message, std::nullopt);
    EXPECT_EQ(JsonDecoder::decode<AIGatewayService::LocalizeResponse>(R"({"messages":["b","a"]})").messages,
              (QStringList{"b", "a"}));
}

TEST(AIGatewayRecords, ChatModeIsExactlyOneOfTwoNames)
{
    EXPECT_EQ(chatModeName(ChatMode::General), QStringLiteral("general"));
    EXPECT_EQ(chatModeFromName(QStringLiteral("howWeUse")), ChatMode::HowWeUse);
    EXPECT_EQ(chatModeFromName(QStringLiteral("general")), ChatMode::General);
    // Matching is case-sensitive, and an unknown name gives std::nullopt instead of falling back
    // to a default mode.
    for (const char *name : {"General", "howweuse", "HowWeUse", ""})
        EXPECT_EQ(chatModeFromName(QString::fromLatin1(name)), std::nullopt) << name;
}

TEST(AIGatewayRecords, GatewayErrorsCarryTheirCaseCodeAndGenericDescription)
{
    struct Case {
        AIGatewayError error;
        int code;
    };
    // The code numbers the error case, not its payload: httpStatus(503) has code 0, and 503 is
    // reached only through statusCode().
    const Case cases[] = {
        {AIGatewayError::httpStatus(503), 0},
        {AIGatewayError::serverStream(QStringLiteral("overloaded")), 1},
        {AIGatewayError::invalidURL(), 2},
        {AIGatewayError::invalidResponse(), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.error.code(), c.code);
        // The description holds nothing but the code. The status and the server's reason have to
        // be read through their own accessors, or for the reason also through readableText().
        EXPECT_EQ(
            c.error.description(),
            QStringLiteral("The operation couldn't be completed. (quillbox.AIGatewayError error %1.)").arg(c.code));
        EXPECT_EQ(QString::fromUtf8(c.error.what()), c.error.description());
    }
    EXPECT_EQ(AIGatewayError::httpStatus(503).statusCode(), 503);
    EXPECT_EQ(AIGatewayError::serverStream(QStringLiteral("overloaded")).reason(), QStringLiteral("overloaded"));
    EXPECT_TRUE(AIGatewayError::serverStream(QStringLiteral("overloaded")).readableText().contains("overloaded"));
}
