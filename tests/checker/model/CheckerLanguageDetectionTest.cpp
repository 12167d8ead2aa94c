/*
 * Checks how a text's language is settled from what the recognizer sees, the user's keyboards and
 * the locale variables. The functions under test read keyboards and environment as state of the
 * whole process, so SetUp resets both before each test, and a case sets its own values before it
 * calls. Further tests cover when a message needs translation and how language codes are named in
 * English.
 */
#include "Quillbox/checker/model/CheckerLanguageDetection.h"

#include <gtest/gtest.h>

namespace quillbox {
namespace {

class FakeInputSources final : public InputSources
{
public:
    QList<InputSource> enabled;
    std::optional<InputSource> current;

    QList<InputSource> enabledInputSources() override { return enabled; }
    std::optional<InputSource> currentInputSource() override { return current; }
};

InputSource layout(const char *identifier, QStringList languages)
{
    return {QString::fromLatin1(identifier), std::move(languages)};
}

class CheckerLanguageDetection : public testing::Test
{
protected:
    void SetUp() override
    {
        InputSources::setShared(&m_sources);
        qputenv("LANG", "en_US.UTF-8");
        // These three outrank LANG when a locale is chosen. One left by the developer's shell or
        // by an earlier test would hide the LANG that a case sets.
        qunsetenv("LANGUAGE");
        qunsetenv("LC_ALL");
        qunsetenv("LC_MESSAGES");
    }
    // The pointer given in SetUp leads into this object, which is destroyed after TearDown, so it
    // is withdrawn here.
    void TearDown() override { InputSources::setShared(nullptr); }

    void useKeyboards(QList<InputSource> enabled)
    {
        m_sources.enabled = enabled;
        // The order of the list matters, since its first keyboard becomes the current one: with
        // {de, us} a text too short to recognise reads as German.
        m_sources.current = enabled.isEmpty() ? std::nullopt : std::optional<InputSource>(enabled.first());
    }

    FakeInputSources m_sources;
};

// What the recognizer makes of these texts is CLD2's share of their letters per language:
//   the Dutch-German text with "het boek ... heel mooi": German 0.54, Dutch 0.45
//   the Dutch-German text with "echt heel mooi en spannend": German 0.59, Dutch 0.40
//   the English-German meeting text: German 0.53, English 0.46
TEST_F(CheckerLanguageDetection, KeepsTheGuessWithinTheUsersLanguages)
{
    const InputSource us = layout("us", {"en"});
    const InputSource de = layout("de", {"de"});
    const InputSource nl = layout("nl", {"nl"});
    const InputSource ru = layout("ru", {"ru"});
    const QString closeDutchGerman
        = QStringLiteral("Ik heb gisteren het boek gelezen dat je me hebt gegeven en het was heel mooi. "
                         "Ich habe gestern das Buch gelesen, das du mir gegeben hast, und es war sehr schön.");
    // The shares cannot be judged by eye: the Dutch half is the longer one here, yet German leads
    // 0.59 to 0.40. A reworded text has to be measured again.
    const QString clearerGerman
        = QStringLiteral("Ik heb gisteren het boek gelezen dat je me hebt gegeven. Het was echt heel mooi en spannend. "
                         "Ich habe gestern das Buch gelesen, das du mir gegeben hast.");
    const QString meeting = QStringLiteral("The meeting is moved to Thursday afternoon because the room is booked. "
                                           "Das Treffen wird auf Donnerstag verschoben, weil der Raum belegt ist.");
    struct Case {
        const char *name;
        QList<InputSource> keyboards;
        const char *preferred;
        QString text;
        QString language;
    };
    // The meeting text shows both sides of the rule. With only the English keyboard, English at
    // 0.46 lies above 0.53 - 0.15 = 0.38 and wins; once German is a keyboard language too, the
    // higher share decides. Digits show that the current keyboard is asked before the locale:
    // Russian, though LANG says English.
    const Case cases[] = {
        {"two characters take the current keyboard's language", {de, us}, "en_US.UTF-8", "ok", "de"},
        {"two characters without a keyboard take the preferred language", {}, "fr_FR.UTF-8", " ok ", "fr"},
        {"one clear language", {us}, "en_US.UTF-8", "Das ist ein kleiner Test für die Erkennung der Sprache.", "de"},
        {"a keyboard language within 0.15 breaks the tie (0.45 >= 0.54 - 0.15)",
         {us, nl},
         "en_US.UTF-8",
         closeDutchGerman,
         "nl"},
        {"a keyboard language further behind does not (0.40 < 0.59 - 0.15)",
         {us, nl},
         "en_US.UTF-8",
         clearerGerman,
         "de"},
        {"mixed text: the writer's English keyboard wins", {us}, "en_US.UTF-8", meeting, "en"},
        {"mixed text with both keyboards: the stronger one", {us, de}, "en_US.UTF-8", meeting, "de"},
        {"a language outside the user's, with no allowed hypothesis",
         {us, ru},
         "en_US.UTF-8",
         "Dit is een korte zin in het Nederlands, en het is mooi.",
         "nl"},
        {"Simplified Chinese is zh-Hans",
         {us},
         "en_US.UTF-8",
         QString::fromUtf8("我们明天下午三点在公司门口见面，然后一起去吃饭。"),
         "zh-Hans"},
        {"digits alone have no language: the keyboard's", {ru}, "en_US.UTF-8", "12345 67890", "ru"},
        {"control characters and noncharacters in the text",
         {us},
         "en_US.UTF-8",
         QStringLiteral("Das ist ein kleiner\u0001 Test f\u00FCr die\u007F Erkennung\uFFFF der Sprache."),
         "de"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        useKeyboards(c.keyboards);
        qputenv("LANG", c.preferred);
        EXPECT_EQ(detectLanguage(c.text), c.language);
    }
}

QString repeated(const QString &text, qsizetype units)
{
    QString result;
    // Whole copies are added, so no sentence is cut and the result may run over: 20,000 units of
    // the 71-unit English sentence become 282 copies, 20,022 units. The text must not be empty, as
    // the loop ends only by growth.
    while (result.size() < units)
        result += text;
    return result;
}

// A long text is read through a sample spread over all of it: its language, also where its start
// is in another one, and a start that decides alone whether it has three characters.
TEST_F(CheckerLanguageDetection, ReadsALongTextThroughASampleOfIt)
{
    const QString english = QStringLiteral("The meeting is moved to Thursday afternoon because the room is booked. ");
    const QString german
        = QStringLiteral("Das Treffen wird auf Donnerstag verschoben, weil der Raum an diesem Tag belegt ist. ");
    const QString chinese = QString::fromUtf8("我们明天下午三点在公司门口见面\xF0\x9F\x98\x80然后一起去吃饭。");
    // Combining accents join the letter before them into one character. "a" and "b" with their
    // marks are 202 UTF-16 units but two characters, so that text is too short to recognise and
    // takes the keyboard's language.
    const QString marks(100, QChar(0x0301));
    struct Case {
        const char *name;
        QString text;
        QString language;
    };
    const Case cases[] = {
        {"50,000 words of English", repeated(english, 350'000), "en"},
        {"50,000 words of German", repeated(german, 350'000), "de"},
        {"English for its first 20,000 units, German after", repeated(english, 20'000) + repeated(german, 300'000),
         "de"},
        {"German for its first 20,000 units, English after", repeated(german, 20'000) + repeated(english, 300'000),
         "en"},
        {"Chinese without spaces, emoji between its sentences", repeated(chinese, 200'000), "zh-Hans"},
        {"two characters of a hundred marks each", "a" + marks + "b" + marks, "ru"},
        {"a first character of a hundred marks, then German", "a" + marks + " " + german, "de"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Russian is the current keyboard although no text is Russian, so "ru" as a result tells
        // that the keyboard answered and not the recognizer.
        useKeyboards({layout("ru", {"ru"}), layout("us", {"en"})});
        EXPECT_EQ(detectLanguage(c.text), c.language);
    }
}

TEST_F(CheckerLanguageDetection, ReadsTheUsersLanguages)
{
    // Each keyboard adds only its first language, so "ru" is in the set and "be" is not; a layout
    // without languages adds nothing.
    useKeyboards({layout("us", {"en"}), layout("de(neo)", {"de"}), layout("custom", {}), layout("ru", {"ru", "be"})});
    EXPECT_EQ(keyboardLanguageCodes(), (QSet<QString>{"en", "de", "ru"}));
    EXPECT_EQ(inputSourceLanguageCode(layout("ca", {"fr-CA", "en"})), QStringLiteral("fr"));
    EXPECT_EQ(inputSourceLanguageCode(layout("custom", {})), std::nullopt);

    struct Case {
        const char *language;
        const char *lang;
        QString preferred;
    };
    // LANGUAGE goes before LANG, and its first entry counts without the region: "pt_BR:en" gives
    // "pt". It has no say where LANG names the C locale; there, as with an empty LANG, the answer
    // is English.
    const Case cases[] = {
        {nullptr, "de_DE.UTF-8", "de"},
        {"pt_BR:en", "de_DE.UTF-8", "pt"},
        {nullptr, "C", "en"},
        {"fr", "C.UTF-8", "en"},
        {nullptr, "", "en"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lang);
        // The variable has to be removed explicitly, because the case before may have set it.
        if (c.language)
            qputenv("LANGUAGE", c.language);
        else
            qunsetenv("LANGUAGE");
        qputenv("LANG", c.lang);
        EXPECT_EQ(preferredLanguageCode(), c.preferred);
    }
    // The program ships English only, so it speaks English whatever the user prefers.
    qputenv("LANGUAGE", "de_DE:fr");
    qputenv("LANG", "de_DE.UTF-8");
    // If the variables had not taken effect, the next expectation would hold for the wrong reason.
    ASSERT_EQ(preferredLanguageCode(), QStringLiteral("de"));
    EXPECT_EQ(appLanguageCode(), QStringLiteral("en"));
}

TEST_F(CheckerLanguageDetection, AsksForTranslationOfMessagesClearlyInAnotherLanguage)
{
    struct Case {
        const char *name;
        QString message;
        QString app;
        bool needed;
    };
    // The two greetings have 11 and 12 characters and mark the shortest length at which a message
    // is judged. The digits have 15, so they are turned down for want of a language, not for their
    // length.
    const Case cases[] = {
        {"French message, English program", "Remplacez ce mot par un autre plus approprié.", "en", true},
        {"English message, English program", "Use the past tense here.", "en", false},
        {"German message, German program", "Hier sollte die Vergangenheitsform stehen.", "de", false},
        {"English message, German program", "Use the past tense here.", "de", true},
        {"11 characters never", "Hallo Welt!", "en", false},
        {"12 characters can", "Hallo Welten", "en", true},
        {"half English: the program's language is too likely",
         "The meeting is moved to Thursday afternoon because the room is booked. "
         "Das Treffen wird auf Donnerstag verschoben, weil der Raum belegt ist.",
         "en", false},
        {"nothing to recognise", "1234567890 1234", "en", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messageNeedsLocalization(c.message, c.app), c.needed);
    }
}

TEST_F(CheckerLanguageDetection, NamesLanguagesInEnglish)
{
    EXPECT_EQ(englishLanguageName(QStringLiteral("de")), QStringLiteral("German"));
    // The script is left out of the name, and the unknown code at the end yields English.
    EXPECT_EQ(englishLanguageName(QStringLiteral("zh-Hans")), QStringLiteral("Chinese"));
    EXPECT_EQ(englishLanguageName(QStringLiteral("nb")), QStringLiteral("Norwegian Bokmal"));
    EXPECT_EQ(englishLanguageName(QStringLiteral("qqq")), QStringLiteral("English"));
}

} // namespace
} // namespace quillbox
