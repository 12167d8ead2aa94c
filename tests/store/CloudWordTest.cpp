/*
 * Checks how cloud words, cloud recent words and translation counters convert to and from the
 * fields of a cloud document. The helpers give one filled word and the same analysis as text and
 * as a map; tests write records with toFields, inspect the keys and read them back with
 * fromFields. Reading accepts missing optional keys, falls back to legacy text keys and throws
 * CloudDocumentsError when a structured key has the wrong type. One test covers making a cloud
 * word from a local one.
 */
#include "Quillbox/store/CloudWord.h"
#include "Quillbox/platform/cloud/CloudDocumentsError.h"
#include "Quillbox/store/CloudRecentWord.h"
#include "Quillbox/store/CloudTranslationActivity.h"
#include "Quillbox/store/Word.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

using namespace quillbox;

namespace {

// Holds the same content as analysisMap() below, so the two have to be changed together.
const QString analysisText = QStringLiteral(
    R"({"translationExamples":[{"original":"hello","translation":"hola"}],"wordAnalysis":"A greeting.","possibleMeanings":[{"meaning":"greeting","context":"casual"}]})");
const QString alternativesText = QStringLiteral(
    R"([{"translations":[{"normalizedTarget":"hola","displayTarget":"hola","posTag":"INTJ","backTranslations":[{"normalizedText":"hello","displayText":"hello","numExamples":3,"frequencyCount":120}]}]}])");

CloudValue::Map analysisMap()
{
    return CloudValue::Map{
        {"translationExamples", CloudValue::Array{CloudValue::Map{{"original", "hello"}, {"translation", "hola"}}}},
        {"wordAnalysis", "A greeting."},
        {"possibleMeanings", CloudValue::Array{CloudValue::Map{{"meaning", "greeting"}, {"context", "casual"}}}},
    };
}

CloudWord fullWord()
{
    CloudWord word;
    word.id = QUuid::fromString(QStringLiteral("6F1C2B3A-1111-4222-8333-944455556666"));
    word.pkey = QStringLiteral("en#hello#es#hola");
    // The 123 milliseconds show whether parts of a second survive: the document must hold
    // 1,700,000,000 seconds and 123,000,000 nanoseconds.
    word.createdAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
    word.lastCheckedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'100'000, Qt::UTC);
    word.sourceCode = QStringLiteral("en");
    word.sourceWord = QStringLiteral("hello");
    word.checkedTimes = 3;
    word.targetCode = QStringLiteral("es");
    word.targetWord = QStringLiteral("hola");
    word.updatedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'200'456, Qt::UTC);
    word.deletedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'300'000, Qt::UTC);
    word.wordAnalysisJSON = analysisText;
    word.alternativesJSON = alternativesText;
    word.userTags = QList<QString>{"greeting", "basics"};
    word.authorId = QStringLiteral("alice");
    return word;
}

// The analysis and alternatives texts come back in the encoder's own key order, so they are
// compared as JSON.
void expectSameRecord(const CloudWord &actual, CloudWord expected)
{
    // An absent text stays nullopt and so never equals a present one. Text that does not parse
    // gives a null document, so the comparison means something for valid JSON alone.
    auto json = [](const std::optional<QString> &text) {
        return text ? std::optional<QJsonDocument>(QJsonDocument::fromJson(text->toUtf8())) : std::nullopt;
    };
    EXPECT_EQ(json(actual.wordAnalysisJSON), json(expected.wordAnalysisJSON));
    EXPECT_EQ(json(actual.alternativesJSON), json(expected.alternativesJSON));
    // Puts the expected texts into a copy, so that the record's own comparison covers the other
    // fields and key order cannot make it fail.
    CloudWord comparable = actual;
    comparable.wordAnalysisJSON = expected.wordAnalysisJSON;
    comparable.alternativesJSON = expected.alternativesJSON;
    EXPECT_EQ(comparable, expected);
}

TEST(CloudWordTest, EveryFieldRoundTripsPresentAndAbsent)
{
    const CloudWord full = fullWord();
    const CloudFields written = full.toFields();
    // The id is stored in upper case and without braces, which differs from what QUuid::toString()
    // gives by default.
    EXPECT_EQ(written.value("id"), CloudValue("6F1C2B3A-1111-4222-8333-944455556666"));
    EXPECT_EQ(written.value("checkedTimes"), CloudValue(3));
    EXPECT_EQ(written.value("createdAt"), CloudValue(CloudTimestamp(1'700'000'000, 123'000'000)));
    EXPECT_EQ(written.value("wordAnalysis"), CloudValue(analysisMap()));
    EXPECT_EQ(written.value("alternatives").type(), CloudValue::Type::Array);
    // Tags, analysis and alternatives are written in structured form; these text keys are
    // understood when reading but must not be written.
    for (const char *legacy : {"wordAnalysisJSON", "alternativesJSON", "userTagsJSON"})
        EXPECT_FALSE(written.contains(legacy)) << legacy;
    expectSameRecord(CloudWord::fromFields(written), full);

    CloudWord empty;
    // Three separators between four empty parts: the key of a word that has neither codes nor
    // texts.
    empty.pkey = QStringLiteral("###");
    const CloudFields emptyWritten = empty.toFields();
    // Unset values fall into two groups. These keys are written as explicit nulls, while those in
    // the next loop are left out. The difference matters in a merge, where a null replaces the
    // stored value and a missing key leaves it alone.
    const QStringList nulls{"id",           "createdAt",  "lastCheckedAt", "sourceCode", "sourceWord",
                            "checkedTimes", "targetCode", "targetWord",    "updatedAt"};
    for (const QString &key : nulls) {
        SCOPED_TRACE(key.toStdString());
        // Presence is checked on its own, because a key that is not there could also read as null.
        ASSERT_TRUE(emptyWritten.contains(key));
        EXPECT_TRUE(emptyWritten.value(key).isNull());
    }
    for (const char *absent : {"userTags", "wordAnalysis", "alternatives", "authorId", "deletedAt"})
        EXPECT_FALSE(emptyWritten.contains(absent)) << absent;
    EXPECT_EQ(CloudWord::fromFields(emptyWritten), empty);
    // A missing key reads like a null one.
    EXPECT_EQ(CloudWord::fromFields(CloudFields{{"pkey", "###"}}), empty);
}

TEST(CloudWordTest, ReadingFollowsTheDocumentRules)
{
    struct Case {
        const char *name;
        CloudFields fields;
        std::function<void(const CloudWord &)> check;
    };
    // The key joins source code, source word, target code and target word with #. Missing parts
    // stay as empty places, so hello alone gives #hello## with its three separators. For tags, the
    // presence of userTags decides and not its content: an empty array still hides the legacy
    // ["b"]. Legacy analysis and alternatives are passed on as they stand, even when they are not
    // valid JSON, but legacy tags have to be parsed and give nullopt when that fails.
    const Case cases[] = {
        {"pkey built from the texts",
         {{"sourceCode", "en"}, {"sourceWord", "hello"}, {"targetCode", "de"}, {"targetWord", "hallo"}},
         [](const CloudWord &w) { EXPECT_EQ(w.pkey, "en#hello#de#hallo"); }},
        {"empty parts keep their place",
         {{"sourceWord", "hello"}},
         [](const CloudWord &w) { EXPECT_EQ(w.pkey, "#hello##"); }},
        {"stored pkey wins over the texts",
         {{"pkey", "stored"}, {"sourceWord", "a"}, {"targetWord", "b"}},
         [](const CloudWord &w) { EXPECT_EQ(w.pkey, "stored"); }},
        {"userTags wins over userTagsJSON",
         {{"userTags", CloudValue::Array{"a"}}, {"userTagsJSON", R"(["b"])"}},
         [](const CloudWord &w) { EXPECT_EQ(w.userTags, QList<QString>{"a"}); }},
        {"an empty userTags array wins too",
         {{"userTags", CloudValue::Array{}}, {"userTagsJSON", R"(["b"])"}},
         [](const CloudWord &w) { EXPECT_EQ(w.userTags, QList<QString>{}); }},
        {"legacy tag text is read alone",
         {{"userTagsJSON", R"(["b","c"])"}},
         [](const CloudWord &w) {
             EXPECT_EQ(w.userTags, (QList<QString>{"b", "c"}));
         }},
        {"unreadable tag text gives no tags",
         {{"userTagsJSON", "not json"}},
         [](const CloudWord &w) { EXPECT_EQ(w.userTags, std::nullopt); }},
        {"the analysis map wins over its text",
         {{"wordAnalysis", analysisMap()}, {"wordAnalysisJSON", "ignored"}},
         [](const CloudWord &w) {
             // The text is encoded anew from the map, so its key order may differ from the
             // constant; hence the comparison as JSON.
             EXPECT_EQ(QJsonDocument::fromJson(w.wordAnalysisJSON->toUtf8()),
                       QJsonDocument::fromJson(analysisText.toUtf8()));
         }},
        {"legacy analysis text is taken unchecked",
         {{"wordAnalysisJSON", "{broken"}},
         [](const CloudWord &w) { EXPECT_EQ(w.wordAnalysisJSON, "{broken"); }},
        {"legacy alternatives text is taken unchecked",
         {{"alternativesJSON", "[1]"}},
         [](const CloudWord &w) { EXPECT_EQ(w.alternativesJSON, "[1]"); }},
        {"a whole double counts as an integer",
         {{"checkedTimes", 4.0}},
         [](const CloudWord &w) { EXPECT_EQ(w.checkedTimes, 4); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.check(CloudWord::fromFields(c.fields));
    }
}

TEST(CloudWordTest, AKeyOfTheWrongTypeMakesTheDocumentUnreadable)
{
    struct Case {
        const char *name;
        CloudFields fields;
    };
    // A row holds a single bad key, and missing keys are allowed, so that key alone must cause the
    // throw. Nested values count too: a number among the tags or an analysis map without its other
    // required keys rejects the whole document. A string is not converted to a number, so "3"
    // fails where the double 4.0 is accepted above.
    const Case cases[] = {
        {"id that is no UUID", {{"id", "word-1"}}},
        {"checkedTimes as a string", {{"checkedTimes", "3"}}},
        {"createdAt as a string", {{"createdAt", "2024-01-01"}}},
        {"wordAnalysis as a string", {{"wordAnalysis", "text"}}},
        {"wordAnalysis missing a required key", {{"wordAnalysis", CloudValue::Map{{"wordAnalysis", "x"}}}}},
        {"alternatives as a map", {{"alternatives", CloudValue::Map{}}}},
        {"userTags holding a number", {{"userTags", CloudValue::Array{1}}}},
        {"pkey as a number", {{"pkey", 1}}},
        {"deletedAt as a boolean", {{"deletedAt", true}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(CloudWord::fromFields(c.fields), CloudDocumentsError);
    }
}

TEST(CloudWordTest, MakingFromALocalWordRebuildsTheKeyAndDropsUnreadableTexts)
{
    Word local;
    local.id = QUuid::createUuid();
    // Does not match the texts below, which shows that the key is built anew. With no target code
    // set, the result is en#hello##hola.
    local.pkey = QStringLiteral("stale#key##");
    local.sourceCode = QStringLiteral("en");
    local.sourceWord = QStringLiteral("hello");
    local.targetWord = QStringLiteral("hola");
    // The three texts cover both outcomes: [] parses and is kept as an empty list, while the
    // analysis text does not parse.
    local.userTagsJSON = QStringLiteral("[]");
    local.wordAnalysisJSON = QStringLiteral("not json");
    local.alternativesJSON = QStringLiteral("[]");

    const CloudWord cloud = CloudWord::fromWord(local, std::nullopt, std::nullopt);
    EXPECT_EQ(cloud.pkey, "en#hello##hola");
    EXPECT_EQ(cloud.userTags, QList<QString>{});
    const CloudFields fields = cloud.toFields();
    EXPECT_EQ(fields.value("userTags"), CloudValue(CloudValue::Array{}));
    // Text that does not read is left out, so a merge keeps what the cloud holds.
    EXPECT_FALSE(fields.contains("wordAnalysis"));
    EXPECT_EQ(fields.value("alternatives"), CloudValue(CloudValue::Array{}));
    EXPECT_FALSE(fields.contains("authorId"));
    EXPECT_FALSE(fields.contains("deletedAt"));
    // The creation time was never set on the local word; it is written as null and not left out.
    EXPECT_TRUE(fields.value("createdAt").isNull());

    // Unreadable tags must drop the key. Turning them into an empty array, as [] gives above,
    // would erase the stored tags in a merge.
    local.userTagsJSON = QStringLiteral("{not a list}");
    EXPECT_FALSE(CloudWord::fromWord(local, QStringLiteral("alice"), std::nullopt).toFields().contains("userTags"));
    EXPECT_EQ(CloudWord::fromWord(local, QStringLiteral("alice"), std::nullopt).toFields().value("authorId"),
              CloudValue("alice"));
}

TEST(CloudRecentWordTest, WritesOnlyWhatIsPresentAndReadsLegacyTags)
{
    CloudRecentWord word;
    word.id = QUuid::createUuid();
    word.sourceWord = QStringLiteral("hello");
    word.userTags = QList<QString>{};
    const CloudFields fields = word.toFields();
    // The complete key list is compared, so unset values leave no trace here, whereas CloudWord
    // writes nulls for some of its own.
    EXPECT_EQ(fields.keys(), (QList<QString>{"id", "sourceWord", "userTags"}));
    EXPECT_EQ(CloudRecentWord::fromFields(fields), word);
    // An empty list has no text form and gives nullopt, although the document above does carry the
    // empty array.
    EXPECT_EQ(word.userTagsJSON(), std::nullopt);
    word.userTags = QList<QString>{"a", "b"};
    EXPECT_EQ(word.userTagsJSON(), R"(["a","b"])");

    EXPECT_EQ(CloudRecentWord::fromFields({{"userTagsJSON", R"(["x"])"}}).userTags, QList<QString>{"x"});
    EXPECT_THROW(CloudRecentWord::fromFields({{"createdAt", "yesterday"}}), CloudDocumentsError);
}

TEST(CloudTranslationActivityTest, DayHourAndCountAreRequired)
{
    // The creation time is left out and may be; the timestamp of 10 seconds reads as ten seconds
    // after the epoch in UTC.
    const CloudTranslationActivity activity = CloudTranslationActivity::fromFields(
        {{"dayKey", "2024-03-01"}, {"hour", 13}, {"count", 7}, {"updatedAt", CloudTimestamp(10, 0)}});
    EXPECT_EQ(activity.dayKey, "2024-03-01");
    EXPECT_EQ(activity.hour, 13);
    EXPECT_EQ(activity.count, 7);
    EXPECT_EQ(activity.createdAt, std::nullopt);
    EXPECT_EQ(activity.updatedAt, QDateTime::fromSecsSinceEpoch(10, Qt::UTC));

    // Each row spoils a different required key: dayKey is missing, hour is null and count is a
    // string. A null hour must not be read as 0.
    const CloudFields unreadable[] = {
        {{"hour", 1}, {"count", 1}},
        {{"dayKey", "d"}, {"hour", CloudValue()}, {"count", 1}},
        {{"dayKey", "d"}, {"hour", 1}, {"count", "1"}},
    };
    for (const CloudFields &fields : unreadable)
        EXPECT_THROW(CloudTranslationActivity::fromFields(fields), CloudDocumentsError);
}

} // namespace
