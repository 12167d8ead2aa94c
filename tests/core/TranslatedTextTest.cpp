/*
 * Checks the key that stands for a translated pair, the equality built on it, and how language
 * codes reach the stored defaults. A key joins source code, source text, target code and target
 * text with "#", and two pairs are equal when their keys are canonically equal. Building a pair
 * stores nothing, while assigning a code writes it to the app-group and the standard store. Tests
 * that expect a key to be absent rely on both stores being empty when they start.
 */
#include "Quillbox/core/TranslatedText.h"
#include "Quillbox/core/SharedDefaults.h"
#include "Quillbox/platform/defaults/UserDefaults.h"

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

// Takes its arguments in key order, code before text, while the word constructors below take the
// text first.
TranslatedText pair(std::optional<QString> sourceCode, QString sourceText, std::optional<QString> targetCode,
                    QString targetText)
{
    return TranslatedText(TranslatedText::SourceWord(std::move(sourceText), std::move(sourceCode)),
                          TranslatedText::TargetWord(std::move(targetText), std::move(targetCode)));
}

// Both spellings show the same word: here the accented letter is one code unit, four in all, and
// below it is "e" plus a combining accent, five in all.
const QString composed = QStringLiteral("caf\u00e9");
const QString decomposed = QStringLiteral("cafe\u0301");

} // namespace

TEST(TranslatedText, KeyJoinsCodesAndTextsUnchanged)
{
    struct Case {
        TranslatedText text;
        QString key;
    };
    // A missing code leaves its place empty but keeps the separator, so hello and hola without
    // codes give "#hello##hola". Texts are neither trimmed nor escaped, even when they contain
    // "#".
    const Case cases[] = {
        {pair("en", "cat", "de", "Katze"), "en#cat#de#Katze"},
        {pair(std::nullopt, "cat", "de", "Katze"), "#cat#de#Katze"},
        {pair(std::nullopt, "hello", std::nullopt, "hola"), "#hello##hola"},
        {pair("en", " a#b ", "de", ""), "en# a#b #de#"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(c.text.key(), c.key);
    }
    EXPECT_EQ(TranslatedText::translationKey(std::nullopt, "hello", "es", "hola"), "#hello#es#hola");
}

TEST(TranslatedText, EqualityComparesWholeKeysCanonically)
{
    struct Case {
        const char *what;
        TranslatedText left;
        TranslatedText right;
        bool equal;
    };
    // The two rows with a hash trace as follows. "a#b" with code "de" and "a" with code "b#de"
    // both give "en#a#b#de#c", so they are equal; "a" with "de" and text "b#c" gives
    // "en#a#de#b#c", which differs.
    const Case cases[] = {
        {"same pair", pair("en", "cat", "de", "Katze"), pair("en", "cat", "de", "Katze"), true},
        {"composed and decomposed source", pair("fr", composed, "en", "coffee"), pair("fr", decomposed, "en", "coffee"),
         true},
        {"composed and decomposed target", pair("en", "coffee", "fr", decomposed), pair("en", "coffee", "fr", composed),
         true},
        {"letter case", pair("en", "Cat", "de", "Katze"), pair("en", "cat", "de", "Katze"), false},
        {"surrounding spaces", pair("en", "cat ", "de", "Katze"), pair("en", "cat", "de", "Katze"), false},
        {"missing source code", pair(std::nullopt, "cat", "de", "Katze"), pair("en", "cat", "de", "Katze"), false},
        {"missing and empty code", pair(std::nullopt, "cat", "de", "Katze"), pair("", "cat", "de", "Katze"), true},
        {"both codes missing", pair(std::nullopt, "cat", std::nullopt, "Katze"),
         pair(std::nullopt, "cat", std::nullopt, "Katze"), true},
        // The same key from differently split texts: equality is over whole keys.
        {"hash moved between parts", pair("en", "a#b", "de", "c"), pair("en", "a", "b#de", "c"), true},
        {"hash inside text", pair("en", "a#b", "de", "c"), pair("en", "a", "de", "b#c"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.left == c.right, c.equal);
        // The reverse order is compared too, since equality must be symmetric.
        EXPECT_EQ(c.right == c.left, c.equal);
    }
}

TEST(TranslatedText, IdentityDatesAndFlagsTakeNoPart)
{
    TranslatedText first = pair("en", "cat", "de", "Katze");
    // The flag on both words and the two dates changed below are not part of the key, so the pairs
    // stay equal despite them and their different ids.
    TranslatedText second(TranslatedText::SourceWord("cat", "en", true),
                          TranslatedText::TargetWord("Katze", "de", true));
    second.createdAt = first.createdAt.addDays(-3);
    second.lastCheckedAt = first.createdAt;
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first, second);
}

TEST(TranslatedText, ConstructionStoresNothing)
{
    const TranslatedText text = pair("en", "cat", "de", "Katze");
    // A code passed to the constructor is the starting value and not a change, so it must not take
    // the path of setLanguageCode.
    EXPECT_FALSE(text.source.isLanguageCodeChanged());
    EXPECT_FALSE(UserDefaults::appGroupDefaults().contains("sourceLangCode"));
    EXPECT_FALSE(UserDefaults::standard().contains("targetLangCode"));
}

TEST(TranslatedText, AssigningACodeRecordsTheChangeAndStoresIt)
{
    struct Step {
        std::optional<QString> code;
        bool changed;
    };
    // Starts from "en".
    const Step steps[] = {
        {QStringLiteral("en"), false}, {QStringLiteral("de"), true}, {QStringLiteral("de"), false},
        {std::nullopt, true},          {std::nullopt, false},        {QStringLiteral("fr"), true},
    };
    TranslatedText text = pair("en", "", "de", "");
    for (const Step &step : steps) {
        SCOPED_TRACE(step.code.value_or("<none>").toStdString());
        text.source.setLanguageCode(step.code);
        // The flag speaks of the latest assignment alone. After "de" replaces "en" it is true, and
        // assigning "de" once more turns it false again.
        EXPECT_EQ(text.source.isLanguageCodeChanged(), step.changed);
        // Storing does not depend on a change: the first step assigns the same "en", yet it has to
        // appear in both stores, which construction left empty. A null code reads back as absent.
        EXPECT_EQ(UserDefaults::appGroupDefaults().string("sourceLangCode"), step.code);
        EXPECT_EQ(UserDefaults::standard().string("sourceLangCode"), step.code);
    }
    // Assigning the source code must leave the key of the target alone.
    EXPECT_FALSE(UserDefaults::appGroupDefaults().contains("targetLangCode"));

    text.target.setLanguageCode(QStringLiteral("es"));
    EXPECT_TRUE(text.target.isLanguageCodeChanged());
    EXPECT_EQ(readSharedString("targetLangCode"), QStringLiteral("es"));
    EXPECT_EQ(UserDefaults::standard().string("targetLangCode"), QStringLiteral("es"));
}

TEST(TranslatedText, CanonicallyEqualCodesAreNoChange)
{
    TranslatedText text = pair(composed, "", "de", "");
    // The two spellings differ in code units, so a plain comparison of units would report a change
    // here.
    text.source.setLanguageCode(decomposed);
    EXPECT_FALSE(text.source.isLanguageCodeChanged());
}

TEST(SharedDefaults, ReadPrefersTheSuiteAndMovesStandardValuesIntoIt)
{
    EXPECT_EQ(readSharedString("targetLangCode"), std::nullopt);
    // Reading a key that neither store has must not create it in the suite.
    EXPECT_FALSE(UserDefaults::appGroupDefaults().contains("targetLangCode"));

    UserDefaults::standard().setValue("targetLangCode", "fr");
    EXPECT_EQ(readSharedString("targetLangCode"), QStringLiteral("fr"));
    // The value found in the standard store is copied into the suite, so later reads take it from
    // there. The standard store keeps its own "fr", as the last check shows.
    EXPECT_EQ(UserDefaults::appGroupDefaults().string("targetLangCode"), QStringLiteral("fr"));

    UserDefaults::appGroupDefaults().setValue("targetLangCode", "ja");
    EXPECT_EQ(readSharedString("targetLangCode"), QStringLiteral("ja"));
    EXPECT_EQ(UserDefaults::standard().string("targetLangCode"), QStringLiteral("fr"));
}

TEST(SharedDefaults, WriteSetsAndRemovesInBothStores)
{
    writeSharedString(QStringLiteral("it"), "sourceLangCode");
    UserDefaults::resetForTesting(); // read back from the files
    EXPECT_EQ(UserDefaults::appGroupDefaults().string("sourceLangCode"), QStringLiteral("it"));
    EXPECT_EQ(UserDefaults::standard().string("sourceLangCode"), QStringLiteral("it"));

    // Both stores have to lose the key. If only the suite did, the next read would find the
    // standard value and copy it back.
    writeSharedString(std::nullopt, "sourceLangCode");
    EXPECT_FALSE(UserDefaults::appGroupDefaults().contains("sourceLangCode"));
    EXPECT_FALSE(UserDefaults::standard().contains("sourceLangCode"));
}
