/*
 * Checks how a text field is judged from its labels, attributes and value, and that the verdict
 * reaches the snapshot of the field. Tables of cases are run through static functions of
 * Mac_SensitiveFieldGuard, each under a trace that names the failing case. One test follows the
 * whole path: isSensitiveElement sets refusedUnread in a snapshot, which classify then turns down.
 * The offset test stands apart and converts caret positions with Mac_AXElement.
 */
#include "Quillbox/platform/accessibility/Mac_AXElement.h"
#include "Quillbox/platform/accessibility/Mac_FocusedFieldSnapshot.h"
#include "Quillbox/platform/accessibility/Mac_SensitiveFieldGuard.h"

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

struct TextCase {
    const char *text;
    bool expected;
};

TEST(SensitiveFieldGuard, LabelsNamingPaymentsSecretsOrCodesAreSensitive)
{
    const TextCase cases[] = {
        {"Card number", true},
        {"One-time code", true},
        {"CVV", true},
        {"Enter your PASSWORD", true},
        {"IBAN (optional)", true},
        {"Exp. date", true},
        {"Comment", false},
        {"Subject", false},
        {"", false},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.text);
        // The text comes second, behind a harmless label, so a check that looked at the first
        // label alone would fail; the false cases show that "Notes" itself refuses nothing.
        EXPECT_EQ(Mac_SensitiveFieldGuard::isSensitiveLabel({QStringLiteral("Notes"), QString::fromUtf8(c.text)}),
                  c.expected);
    }
    EXPECT_FALSE(Mac_SensitiveFieldGuard::isSensitiveLabel({}));
}

TEST(SensitiveFieldGuard, ExpiriesCodesAndCardNumbersAreSensitiveValues)
{
    // Near misses mark the limits: 13 is no month, three or four digits alone count as a code but
    // five do not. 4111 1111 1111 1111 has the Luhn sum 30 and passes, while a last digit of 2
    // makes it 31. The run of twenty digits begins with that same passing number, so a longer run
    // must not be cut down to find a card in it.
    const TextCase cases[] = {
        {"04/27", true},
        {" 12 / 31\n", true},
        {"12/2031", true},
        {"13/27", false},
        {"123", true},
        {"1234", true},
        {"12345", false},
        {"4111 1111 1111 1111", true},
        {"4111-1111-1111-1111", true},
        {"4111 1111 1111 1112", false},
        {"4111 1111 1111 1111a", false},
        {"123456789012", false},
        {"Hello there", false},
        // A card number among other words is held as one alone.
        {"Card 4111 1111 1111 1111 exp 12/29", true},
        {"Pay with 4111-1111-1111-1111, thanks", true},
        {"Order 4111 1111 1111 1112 shipped", false},
        {"Call 0123 456 789 after six", false},
        {"Ref 41111111111111111111 and more", false},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Mac_SensitiveFieldGuard::isSensitiveValue(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(SensitiveFieldGuard, LuhnRejectsNonDigitsAndPassesTheEmptyString)
{
    // With no digits the sum is 0, which divides by ten, so a pass alone does not make a text a
    // card number.
    EXPECT_TRUE(Mac_SensitiveFieldGuard::passesLuhn(QString()));
    // Every second digit from the right is doubled, less 9 when the result is above 9: the sum
    // here is 70. Ending in 0 instead of 3, it is 67 and fails.
    EXPECT_TRUE(Mac_SensitiveFieldGuard::passesLuhn(QStringLiteral("79927398713")));
    EXPECT_FALSE(Mac_SensitiveFieldGuard::passesLuhn(QStringLiteral("79927398710")));
    EXPECT_FALSE(Mac_SensitiveFieldGuard::passesLuhn(QStringLiteral("7992739871x")));
}

// AT-SPI counts code points; a field with emoji before the caret must map to the right UTF-16 unit.
TEST(AXElementOffsets, CodePointsAndUtf16UnitsConvertBothWaysAroundSurrogatePairs)
{
    const QString text = QStringLiteral("a\U0001F600b\U0001F600");
    struct Case {
        qsizetype utf16;
        int codePoints;
    };
    // The text has 4 code points in 6 units, as each emoji takes two. Units 2 and 5 lie inside a
    // surrogate pair, so only the boundaries are tried. Unit 3, for example, follows "a" (1 unit)
    // and an emoji (2 units), which makes 2 code points.
    const Case cases[] = {{0, 0}, {1, 1}, {3, 2}, {4, 3}, {6, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.utf16);
        EXPECT_EQ(Mac_AXElement::codePointOffset(text, c.utf16), c.codePoints);
        EXPECT_EQ(Mac_AXElement::utf16Offset(text, c.codePoints), c.utf16);
    }
    // An offset past the end stops at the end: 6 units, or 4 code points.
    EXPECT_EQ(Mac_AXElement::utf16Offset(text, 99), text.size());
    EXPECT_EQ(Mac_AXElement::codePointOffset(text, 99), 4);
}

// A web page's inputs often carry no label: their id, name and input type name them instead.
TEST(SensitiveFieldGuard, AttributesNamingACodeOrACardAreSensitiveLabels)
{
    struct Case {
        const char *key;
        const char *value;
        bool sensitive;
    };
    // The key counts as well as the value: "one-time-code" refuses the field as an id but not as a
    // class.
    const Case cases[] = {
        {"id", "one-time-code", true},     {"id", "otp", true},
        {"name", "cardnumber", true},      {"autocomplete", "cc-number", true},
        {"id", "user_pass_phrase", false}, {"id", "comment", false},
        {"class", "one-time-code", false}, {"text-input-type", "password", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << "=" << c.value);
        const QStringList labels
            = Mac_SensitiveFieldGuard::attributeLabels({{QString::fromUtf8(c.key), QString::fromUtf8(c.value)},
                                                        {QStringLiteral("display"), QStringLiteral("block")}});
        EXPECT_EQ(Mac_SensitiveFieldGuard::isSensitiveLabel(labels), c.sensitive);
    }
}

// Names of code and secret fields, as ids, names, labels and autofill purposes name them; every one
// refuses the field wherever it stands, so a code such as "A7K9Q2", which has letters and is no card
// number, is never read. Ordinary fields stay checked.
TEST(SensitiveFieldGuard, CodeAndSecretNamesRefuseTheFieldInIdNameLabelAndAutocomplete)
{
    struct Case {
        const char *name;
        bool sensitive;
    };
    // The word "code" alone decides nothing: "SMS code" is refused, "promo code" and "zip code"
    // are not. Joined, underscored and spaced spellings must get the same answer.
    const Case cases[] = {
        {"mfaCode", true},       {"verificationCode", true},  {"oneTimeCode", true}, {"2fa_code", true},
        {"2FA", true},           {"otp-input", true},         {"OTPCode", true},     {"Verify your sign-in", true},
        {"Security code", true}, {"securityCode", true},      {"SMS code", true},    {"sms_code", true},
        {"Passcode", true},      {"One time password", true}, {"accessToken", true}, {"passphrase", true},
        {"one-time-code", true}, {"promo code", false},       {"promoCode", false},  {"zip code", false},
        {"zip_code", false},     {"comment", false},          {"Subject", false},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        struct Place {
            const char *where;
            QStringList labels;
            QMap<QString, QString> attributes;
        };
        const Place places[] = {
            {"id", {}, {{QStringLiteral("id"), name}}},
            {"name", {}, {{QStringLiteral("name"), name}}},
            {"label", {name}, {}},
            {"autocomplete", {}, {{QStringLiteral("autocomplete"), name}}},
        };
        for (const Place &place : places) {
            SCOPED_TRACE(testing::Message() << place.where << " " << c.name);
            EXPECT_EQ(Mac_SensitiveFieldGuard::isSensitiveElement(place.labels, place.attributes), c.sensitive);
            // Filled by hand, with a role and a value that classify accepts, so that refusedUnread
            // alone decides the outcome.
            Mac_FocusedFieldSnapshot field;
            field.role = QStringLiteral("entry");
            field.isTextRole = true;
            field.refusedUnread = Mac_SensitiveFieldGuard::isSensitiveElement(place.labels, place.attributes);
            field.value = QStringLiteral("A7K9Q2");
            field.selectedRange = TextRange{6, 0};
            EXPECT_EQ(Mac_FocusedFieldSnapshot::classify(field), !c.sensitive);
        }
    }
}

// The autofill purpose itself refuses the field, whatever its other words.
TEST(SensitiveFieldGuard, AnAutofillPurposeOfACodePasswordOrCardRefusesTheField)
{
    // The attribute may hold several tokens, and one is enough: "billing cc-csc" is refused for
    // its second. "postal-code" contains "code" and still passes.
    const TextCase cases[] = {
        {"one-time-code", true}, {"section-login current-password", true},
        {"cc-exp-month", true},  {"billing cc-csc", true},
        {"email", false},        {"postal-code", false},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Mac_SensitiveFieldGuard::isSensitiveElement(
                      {}, {{QStringLiteral("autocomplete"), QString::fromUtf8(c.text)}}),
                  c.expected);
    }
}

TEST(SensitiveFieldGuard, NamesSplitIntoWordsAtCaseChangesDigitsAndSeparators)
{
    // Words come out in lower case, and the last capital of a run starts the next word: "OTPCode"
    // gives "otp" and "code", not "otpc" and "ode".
    EXPECT_EQ(Mac_SensitiveFieldGuard::words(QStringLiteral("mfaCode")), (QStringList{"mfa", "code"}));
    EXPECT_EQ(Mac_SensitiveFieldGuard::words(QStringLiteral("OTPCode")), (QStringList{"otp", "code"}));
    EXPECT_EQ(Mac_SensitiveFieldGuard::words(QStringLiteral("2fa_code")), (QStringList{"2", "fa", "code"}));
    EXPECT_EQ(Mac_SensitiveFieldGuard::words(QStringLiteral("one-time code:")), (QStringList{"one", "time", "code"}));
    EXPECT_EQ(Mac_SensitiveFieldGuard::words(QStringLiteral(" ")), QStringList());
}

TEST(SensitiveFieldGuard, OnlyTextWithALetterHasSomethingToCheck)
{
    // Digits, spaces and punctuation leave nothing to check; letters outside ASCII count like any
    // other.
    const TextCase cases[] = {
        {"482913", false}, {"4111 1111", false}, {"12/31 - 04:00", false}, {"", false},
        {"A7K9Q2", true},  {"Grüße", true},      {"東京", true},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Mac_SensitiveFieldGuard::hasLetter(QString::fromUtf8(c.text)), c.expected);
    }
}

} // namespace
