/*
 * Decodes stored JSON into the analysis, image-text and dictionary models, checks the message of
 * each failure, and follows decoded values back to JSON and through comparison and hashing. Errors
 * name the path to the value at fault and what was expected there. Ids are made anew on each
 * decode and stay out of the written JSON. The last test covers fromStoredText, which answers
 * undecodable text with an empty result where the decoder throws.
 */
#include "Quillbox/core/WordAnalysis.h"
#include "Quillbox/core/AITranslationText.h"
#include "Quillbox/core/MsftAlternative.h"
#include "Quillbox/platform/network/JsonDecoder.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

using namespace quillbox;

namespace {

// Hides the model type behind a function of bytes, so one table can hold decoders of different
// models. The decoded value is dropped: the table only asks whether decoding throws.
template<typename T>
std::function<void(const QByteArray &)> decodes()
{
    return [](const QByteArray &json) { JsonDecoder::decode<T>(json); };
}

// Shared by three tests, so a change here also changes what the round trip expects. The "id" and
// "extra" keys are unknown to the model and must be ignored; one meaning has a context and the
// other has none.
constexpr auto validAnalysis = R"({"translationExamples": [{"original": "cat", "translation": "Katze", "id": "x"}],
    "wordAnalysis": "A feline.", "possibleMeanings": [{"meaning": "animal"}, {"meaning": "pet", "context": "home"}],
    "extra": [1, 2]})";
constexpr auto validItem = R"({"normalizedTarget": "katze", "displayTarget": "Katze", "posTag": "NOUN",
    "backTranslations": [{"normalizedText": "cat", "displayText": "cat", "numExamples": 3, "frequencyCount": 2.0}]})";

} // namespace

TEST(StoredModels, DecodeStrictly)
{
    struct Case {
        const char *what;
        std::function<void(const QByteArray &)> decode;
        QByteArray json;
        // Empty when the text decodes.
        const char *error;
    };
    // Null and missing count alike for the optional context and translated fields, while a
    // required key fails on either, each with its own message. A wrong type fails even in an
    // optional field. Positions in a path start at zero: in a list of two dictionary entries whose
    // second is empty, the path is "[1].translations".
    const Case cases[] = {
        {"analysis with unknown keys", decodes<WordAnalysis>(), validAnalysis, ""},
        {"analysis without meanings", decodes<WordAnalysis>(), R"({"translationExamples": [], "wordAnalysis": "a"})",
         "possibleMeanings: required key is missing"},
        {"analysis with null text", decodes<WordAnalysis>(),
         R"({"translationExamples": [], "wordAnalysis": null, "possibleMeanings": []})",
         "wordAnalysis: expected a string, found null"},
        {"analysis with a number as text", decodes<WordAnalysis>(),
         R"({"translationExamples": [], "wordAnalysis": 1, "possibleMeanings": []})",
         "wordAnalysis: expected a string, found the number 1"},
        {"keys are case-sensitive", decodes<WordAnalysis>(),
         R"({"TranslationExamples": [], "wordAnalysis": "", "possibleMeanings": []})",
         "translationExamples: required key is missing"},
        {"a failing example fails the analysis", decodes<WordAnalysis>(),
         R"({"translationExamples": [{"original": "cat"}], "wordAnalysis": "", "possibleMeanings": []})",
         "translationExamples[0].translation: required key is missing"},
        {"a null meaning text fails the analysis", decodes<WordAnalysis>(),
         R"({"translationExamples": [], "wordAnalysis": "", "possibleMeanings": [{"meaning": null}]})",
         "possibleMeanings[0].meaning: expected a string, found null"},
        {"null context is no context", decodes<WordAnalysis>(),
         R"({"translationExamples": [], "wordAnalysis": "", "possibleMeanings": [{"meaning": "m", "context": null}]})",
         ""},
        {"a wrongly typed context fails", decodes<WordAnalysis>(),
         R"({"translationExamples": [], "wordAnalysis": "", "possibleMeanings": [{"meaning": "m", "context": 5}]})",
         "possibleMeanings[0].context: expected a string, found the number 5"},
        {"image text", decodes<AITranslationText>(), R"({"original": "Ausgang", "translated": null})", ""},
        {"image text without original", decodes<AITranslationText>(), R"({"translated": "exit"})",
         "original: required key is missing"},
        {"image text with a wrongly typed translation", decodes<AITranslationText>(),
         R"({"original": "a", "translated": ["b"]})", "translated: expected a string, found an array"},
        {"dictionary entries", decodes<QList<MsftAlternative>>(),
         "[{\"translations\": [" + QByteArray(validItem) + "]}]", ""},
        {"dictionary entry without translations", decodes<QList<MsftAlternative>>(), R"([{"translations": []}, {}])",
         "[1].translations: required key is missing"},
        {"dictionary item without posTag", decodes<MsftAlternativeItem>(),
         R"({"normalizedTarget": "k", "displayTarget": "K", "backTranslations": []})",
         "posTag: required key is missing"},
        {"fractional example count", decodes<MsftAlternativeBackItem>(),
         R"({"normalizedText": "c", "displayText": "c", "numExamples": 2.5, "frequencyCount": 1})",
         "numExamples: expected an integer from -9223372036854775808 to 9223372036854775807, found the number 2.5"},
        {"count as text", decodes<MsftAlternativeBackItem>(),
         R"({"normalizedText": "c", "displayText": "c", "numExamples": 1, "frequencyCount": "2"})",
         "frequencyCount: expected an integer from -9223372036854775808 to 9223372036854775807, found a string"},
        {"null count", decodes<MsftAlternativeBackItem>(),
         R"({"normalizedText": "c", "displayText": "c", "numExamples": 1, "frequencyCount": null})",
         "frequencyCount: expected an integer from -9223372036854775808 to 9223372036854775807, found null"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.decode(c.json);
            // Reached only when decoding succeeded, so a text that should have failed is caught
            // here because its expected message is not empty. One that fails unexpectedly is
            // caught below, where its message is compared with "".
            EXPECT_STREQ(c.error, "");
        } catch (const JsonDecodingError &error) {
            EXPECT_EQ(error.description().toStdString(), c.error);
        }
    }
}

TEST(StoredModels, AnalysisRoundTripsWithFreshIds)
{
    const WordAnalysis stored = JsonDecoder::decode<WordAnalysis>(validAnalysis);
    // Decoding the same bytes twice shows that ids are not read from the text: the example carries
    // the id "x", yet the two results differ.
    const WordAnalysis again = JsonDecoder::decode<WordAnalysis>(validAnalysis);
    ASSERT_EQ(stored.translationExamples.size(), 1);
    ASSERT_EQ(stored.possibleMeanings.size(), 2);
    EXPECT_NE(stored.translationExamples[0].id, again.translationExamples[0].id);
    EXPECT_NE(stored.possibleMeanings[0].id, again.possibleMeanings[0].id);
    EXPECT_FALSE(stored.possibleMeanings[0].context);
    EXPECT_EQ(stored.possibleMeanings[1].context, QStringLiteral("home"));

    // Ids are never written; an absent context is left out, not null.
    const QJsonDocument written = QJsonDocument::fromJson(stored.toJsonText());
    // Parsed documents are compared instead of text, so key order and spacing in the output play
    // no part.
    EXPECT_EQ(written, QJsonDocument::fromJson(R"({"translationExamples": [{"original": "cat", "translation": "Katze"}],
        "wordAnalysis": "A feline.", "possibleMeanings": [{"meaning": "animal"}, {"meaning": "pet", "context": "home"}]})"));
    // The text has to be compact, on a single line.
    EXPECT_FALSE(stored.toJsonText().contains('\n'));

    const AITranslationText text{QStringLiteral("Ausgang"), std::nullopt};
    EXPECT_EQ(QJsonDocument(text.toJson()).toJson(QJsonDocument::Compact), R"({"original":"Ausgang"})");
}

TEST(StoredModels, DictionaryEntriesRoundTripAndCompareByValue)
{
    const QByteArray json = "[{\"translations\": [" + QByteArray(validItem) + "]}]";
    const QList<MsftAlternative> entries = JsonDecoder::decode<QList<MsftAlternative>>(json);
    ASSERT_EQ(entries.size(), 1);
    const MsftAlternativeBackItem &back = entries[0].translations[0].backTranslations[0];
    EXPECT_EQ(back.numExamples, 3);
    EXPECT_EQ(back.frequencyCount, 2);

    // The entry is put back into an array because the decoder is asked for a list, as it was the
    // first time.
    const QList<MsftAlternative> again = JsonDecoder::decode<QList<MsftAlternative>>(
        QJsonDocument(QJsonArray{entries[0].toJson()}).toJson(QJsonDocument::Compact));
    EXPECT_EQ(again, entries);
    // Equal values must have equal hashes, or hashed containers would not find them.
    EXPECT_EQ(qHash(again[0]), qHash(entries[0]));

    MsftAlternative changed = entries[0];
    // Changes the most deeply nested field, to show that comparison and hash both reach down to
    // it. Qt lists share their data until written to, so this write detaches the copy and leaves
    // the original entry as it was.
    changed.translations[0].backTranslations[0].frequencyCount = 3;
    EXPECT_NE(changed, entries[0]);
    EXPECT_NE(qHash(changed), qHash(entries[0]));
}

TEST(StoredModels, StoredTextThatDoesNotDecodeIsNoAnalysis)
{
    // The refused inputs are, in turn, no text, empty text, an object cut off before its closing
    // brace, and well-formed JSON that lacks possibleMeanings.
    EXPECT_FALSE(WordAnalysis::fromStoredText(std::nullopt));
    EXPECT_FALSE(WordAnalysis::fromStoredText(QStringLiteral("")));
    EXPECT_FALSE(WordAnalysis::fromStoredText(QStringLiteral("{\"wordAnalysis\": \"a\"")));
    EXPECT_FALSE(WordAnalysis::fromStoredText(QStringLiteral(R"({"translationExamples": [], "wordAnalysis": "a"})")));
    const auto analysis = WordAnalysis::fromStoredText(QString::fromUtf8(validAnalysis));
    ASSERT_TRUE(analysis);
    EXPECT_EQ(analysis->wordAnalysis, QStringLiteral("A feline."));
}
