/*
 * Checks how JsonDecoder turns JSON text into typed records and how exactly it reports what does
 * not fit. A record supplies a static fromJson that asks the decoder for its keys; lists and
 * nested records decode the same way, so an error's path leads from the outside in, as in
 * tags[1].name. A value that does not fit ends decoding with a JsonDecodingError, whose text the
 * table compares word for word.
 */
#include "Quillbox/platform/network/JsonDecoder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quillbox;

namespace {

struct Tag {
    QString name;
    // Empty both when the key is missing and when it is null; a value of the wrong type is still
    // an error.
    std::optional<int> weight;

    static Tag fromJson(const JsonDecoder &decoder)
    {
        // Braces evaluate their parts from left to right, so the keys are asked for in this order,
        // and the first that fails is the one reported.
        return {decoder.required<QString>("name"), decoder.optional<int>("weight")};
    }
};

struct Entry {
    qint64 count;
    bool enabled;
    double score;
    QList<Tag> tags;
    std::optional<QStringList> notes;

    static Entry fromJson(const JsonDecoder &decoder)
    {
        return {decoder.required<qint64>("count"), decoder.required<bool>("enabled"), decoder.required<double>("score"),
                decoder.required<QList<Tag>>("tags"), decoder.optional<QStringList>("notes")};
    }
};

} // namespace

TEST(JsonDecoder, DecodesRecordsStrictly)
{
    struct Case {
        const char *json;
        // Empty when the text decodes.
        const char *error;
        // Looks at the decoded record; null in the cases that must fail.
        std::function<void(const Entry &)> check;
    };
    // Keys must match in letter case, so "Count" does not serve as "count". Integer limits follow
    // the member's type: 3000000000 would fit the 64-bit count but is refused for a weight, which
    // is an int.
    const Case cases[] = {
        {R"({"count": 3, "enabled": true, "score": 0.5, "tags": [{"name": "a", "weight": 2}]})", "",
         [](const Entry &entry) {
             EXPECT_EQ(entry.count, 3);
             EXPECT_TRUE(entry.enabled);
             EXPECT_EQ(entry.score, 0.5);
             ASSERT_EQ(entry.tags.size(), 1);
             EXPECT_EQ(entry.tags[0].weight, 2);
             EXPECT_FALSE(entry.notes);
         }},
        {R"({"count": 2.0, "enabled": false, "score": 7, "tags": [], "notes": null, "extra": {"x": 1}})", "",
         [](const Entry &entry) {
             // 2.0 has no fraction and so passes as an integer, while 2.5 is refused below. The
             // unknown key "extra" is ignored.
             EXPECT_EQ(entry.count, 2);
             EXPECT_EQ(entry.score, 7.0);
             EXPECT_FALSE(entry.notes);
         }},
        {R"({"count": -9007199254740993, "enabled": true, "score": 1, "tags": [{"name": "b", "weight": null}], "notes": ["n"]})",
         "",
         [](const Entry &entry) {
             // In size this is 2^53 + 1, which a double cannot hold: it would come back ending in
             // 992. The exact value shows that integers are not read by way of a double.
             EXPECT_EQ(entry.count, -9007199254740993LL);
             EXPECT_FALSE(entry.tags[0].weight);
             EXPECT_EQ(entry.notes, QStringList{"n"});
         }},
        {R"({"enabled": true, "score": 1, "tags": []})", "count: required key is missing", nullptr},
        {R"({"Count": 1, "enabled": true, "score": 1, "tags": []})", "count: required key is missing", nullptr},
        {R"({"count": null, "enabled": true, "score": 1, "tags": []})",
         "count: expected an integer from -9223372036854775808 to 9223372036854775807, found null", nullptr},
        {R"({"count": 2.5, "enabled": true, "score": 1, "tags": []})",
         "count: expected an integer from -9223372036854775808 to 9223372036854775807, found the number 2.5", nullptr},
        {R"({"count": "2", "enabled": true, "score": 1, "tags": []})",
         "count: expected an integer from -9223372036854775808 to 9223372036854775807, found a string", nullptr},
        {R"({"count": 1, "enabled": 1, "score": 1, "tags": []})", "enabled: expected a boolean, found the number 1",
         nullptr},
        {R"({"count": 1, "enabled": true, "score": "1", "tags": []})", "score: expected a number, found a string",
         nullptr},
        {R"({"count": 1, "enabled": true, "score": 1, "tags": {}})", "tags: expected an array, found an object",
         nullptr},
        {R"({"count": 1, "enabled": true, "score": 1, "tags": [{"name": "a"}, {"weight": 1}]})",
         "tags[1].name: required key is missing", nullptr},
        {R"({"count": 1, "enabled": true, "score": 1, "tags": [null]})", "tags[0]: expected an object, found null",
         nullptr},
        {R"({"count": 1, "enabled": true, "score": 1, "tags": [{"name": "a", "weight": 3000000000}]})",
         "tags[0].weight: expected an integer from -2147483648 to 2147483647, found the number 3000000000", nullptr},
        {R"({"count": 1, "enabled": true, "score": 1, "tags": [{"name": "a", "weight": "1"}]})",
         "tags[0].weight: expected an integer from -2147483648 to 2147483647, found a string", nullptr},
        {R"({"count": 1, "enabled": true, "score": 1, "tags": [], "notes": ["a", 2]})",
         "notes[1]: expected a string, found the number 2", nullptr},
        {R"([{"count": 1}])", "expected an object, found an array", nullptr},
        {R"({"count": 1,)", "not valid JSON (unterminated object at offset 12)", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        try {
            const Entry entry = JsonDecoder::decode<Entry>(QByteArray(c.json));
            // Reached only when decoding succeeded, so a case that expected an error fails here.
            EXPECT_STREQ(c.error, "");
            if (c.check)
                c.check(entry);
        } catch (const JsonDecodingError &error) {
            // Both forms of the message must agree. In a case meant to decode, the expected text
            // is empty, so an unexpected error fails here and shows its message.
            EXPECT_EQ(error.description().toStdString(), c.error);
            EXPECT_STREQ(error.what(), c.error);
        }
    }
}

TEST(JsonDecoder, DecodesTopLevelArrays)
{
    EXPECT_EQ(JsonDecoder::decode<QList<int>>("[1, 2.0, -3]"), (QList<int>{1, 2, -3}));
    EXPECT_EQ(JsonDecoder::decode<QList<Tag>>("[]").size(), 0);
    try {
        // The result is not needed: the call must throw, and the line after it fails the test if
        // it does not.
        JsonDecoder::decode<QList<int>>("[1, 1.5]");
        ADD_FAILURE() << "decoded a fraction as an integer";
    } catch (const JsonDecodingError &error) {
        // With an array at the top there is no key before the index; 1.5 is the second element,
        // hence 1.
        EXPECT_EQ(error.path(), QStringLiteral("[1]"));
    }
}
