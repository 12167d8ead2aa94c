/*
 * Exercises the local spell checker through its static functions: scan for a whole text, the
 * coroutine spans for a scan that is awaited, isMisspelled for a single word, and the helpers that
 * map languages and scripts. Guesses such as "Hung err" come from the dictionaries, so the
 * expected values depend on which dictionaries are installed. findingsOf cuts the spans down to
 * Finding, which the main table compares and PrintTo prints. Ranges count UTF-16 units.
 */
#include "Quillbox/checker/engine/Mac_LocalSpellChecker.h"
#include "support/NeededLibraries.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using Script = Mac_LocalSpellChecker::TextScript;

// The part of a span that differs between cases; findingsOf checks the type and the message, which
// are the same for every spelling finding.
struct Finding {
    TextRange range;
    QString original;
    QString suggestion;

    bool operator==(const Finding &other) const = default;
};

// The checks here are EXPECTs, so a wrong type or message fails the test but the list is still
// built and compared.
QList<Finding> findingsOf(const QList<ResolvedGrammarSpan> &spans)
{
    QList<Finding> findings;
    for (const ResolvedGrammarSpan &span : spans) {
        EXPECT_EQ(span.type, QStringLiteral("Spelling"));
        EXPECT_TRUE(span.message.isEmpty());
        findings.append({span.range, span.original, span.suggestion});
    }
    return findings;
}

// gtest finds this by argument-dependent lookup, so it has to stay in Finding's namespace. A
// mismatch then reads "9+3 teh->the" instead of a dump of bytes.
void PrintTo(const Finding &finding, std::ostream *out)
{
    *out << finding.range.location << "+" << finding.range.length << " " << finding.original.toStdString() << "->"
         << finding.suggestion.toStdString();
}

// Global because a Qt message handler is a plain function pointer and cannot capture a local list.
QStringList debugMessages;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    debugMessages.append(message);
}

// Hunspell is loaded by the first check, not with the program.
TEST(LocalSpellChecker, HunspellIsNotLoadedWithTheProgram)
{
    const QStringList needed = test::neededLibraries();
    // With an empty list the loop below would check nothing and the test would pass without having
    // looked at a library.
    EXPECT_FALSE(needed.isEmpty());
    for (const QString &library : needed)
        EXPECT_FALSE(library.startsWith(QLatin1String("libhunspell"))) << library.toStdString();
}

TEST(LocalSpellChecker, FlagsMisspelledWordsWithTheFirstGuess)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        const char *name;
        QString text;
        QString language;
        QSet<QString> userLanguages;
        QList<Finding> findings;
    };
    const Case cases[] = {
        {"a misspelling with its range after a surrogate pair",
         emoji + " I saw teh cat.",
         "en",
         {"en"},
         {{{9, 3}, "teh", "the"}}},
        {"apostrophes belong to the word",
         "I don't know, it's fine; I recieve.",
         "en",
         {"en"},
         {{{27, 7}, "recieve", "receive"}}},
        {"a capitalised word is checked as such",
         "Paris on Monday. Recieve it.",
         "en",
         {"en"},
         {{{17, 7}, "Recieve", "Receive"}}},
        {"numbers are not words", "Call 555 1234 at 10:30 or 3.14.", "en", {"en"}, {}},
        {"address-like tokens are skipped", "See https://exmaple.org/teh or www.teh.com now.", "en", {"en"}, {}},
        {"a German word right in German is forgiven", "I am hungry: Ich habe Hunger.", "en", {"en", "de"}, {}},
        {"a German word wrong everywhere gets the English guess (German's would be Hunger)",
         "I am Hungerr.",
         "en",
         {"en", "de"},
         {{{5, 7}, "Hungerr", "Hung err"}}},
        {"a Cyrillic word right in Russian is forgiven", QString::fromUtf8("I said привет."), "en", {"en", "ru"}, {}},
        {"a Cyrillic word wrong in Russian gets the Russian guess",
         QString::fromUtf8("I said превет."),
         "en",
         {"en", "ru"},
         {{{7, 6}, QString::fromUtf8("превет"), QString::fromUtf8("преет")}}},
        {"a language without a dictionary gives nothing", "I saw teh cat.", "tlh", {"en"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findingsOf(Mac_LocalSpellChecker::scan(c.text, c.language, c.userLanguages)), c.findings);
    }
}

TEST(LocalSpellChecker, StopsAfterFiftyFindings)
{
    // Sixty misspellings of 4 units each, ten more than the limit. The last one reported has index
    // 49 and so starts at 49 * 4 = 196.
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("teh ");
    const QList<ResolvedGrammarSpan> spans = Mac_LocalSpellChecker::scan(text, QStringLiteral("en"), {});
    ASSERT_EQ(spans.size(), 50);
    EXPECT_EQ(spans.last().range, (TextRange{49 * 4, 3}));
}

TEST(LocalSpellChecker, ScansOnItsWorkerAndAnswersOnTheCallersThread)
{
    // waitFor runs an event loop until the coroutine is done, which lets the answer be delivered
    // on this thread while it waits.
    const QList<ResolvedGrammarSpan> spans
        = QCoro::waitFor(Mac_LocalSpellChecker::spans(QStringLiteral("a smal cat"), QStringLiteral("en"), {}));
    ASSERT_EQ(spans.size(), 1);
    EXPECT_EQ(spans.first().range, (TextRange{2, 4}));
}

TEST(LocalSpellChecker, LogsAMissingDictionaryOnce)
{
    // The message is a debug message, so the category's debug output is switched on explicitly
    // instead of relying on the rules in force.
    QLoggingCategory::setFilterRules(QStringLiteral("QuillboxMac.Checker.debug=true"));
    debugMessages.clear();
    // The handler serves the whole process; the previous one is put back below before the messages
    // are examined.
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Mac_LocalSpellChecker::scan(QStringLiteral("teh"), QStringLiteral("yo"), {}).isEmpty());
        EXPECT_FALSE(Mac_LocalSpellChecker::isMisspelled(QStringLiteral("teh"), QStringLiteral("yo"), {}));
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    // Six calls, three of each function, share one message. The quotes are those QDebug puts
    // around a QString, and filtering by them leaves out whatever else the handler caught.
    EXPECT_EQ(debugMessages.filter(QStringLiteral("\"yo\"")).size(), 1) << debugMessages.join(u'\n').toStdString();
}

TEST(LocalSpellChecker, IsMisspelledOnlyWhenWrongInEveryCandidate)
{
    struct Case {
        const char *name;
        QString word;
        std::optional<QString> language;
        QSet<QString> userLanguages;
        bool misspelled;
    };
    // Surrounding white space does not count: " hosue\n" is judged as "hosue", and blanks alone
    // are not misspelled. A user language can forgive a word only if it has the word's script, so
    // German accepts "Haus" while Russian is not asked. Without a primary language the answer is
    // false, even for a word that is wrong in English.
    const Case cases[] = {
        {"empty", "  ", "en", {"en"}, false},
        {"right in the primary", "house", "en", {"en"}, false},
        {"wrong in the primary", " hosue\n", "en", {"en"}, true},
        {"right in a user language of the same script", "Haus", "en", {"de"}, false},
        {"a Latin word is not asked of Russian", "Haus", "en", {"ru"}, true},
        {"no language", "hosue", std::nullopt, {"en"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Mac_LocalSpellChecker::isMisspelled(c.word, c.language, c.userLanguages), c.misspelled);
    }
}

TEST(LocalSpellChecker, MapsLanguagesAndScripts)
{
    // A bare code may gain a region, as "en" and "es" do, or stay bare, as "fr" does; a code that
    // has a region is kept, and an empty one gives no language.
    EXPECT_EQ(Mac_LocalSpellChecker::spellCheckerLanguage(QStringLiteral("en")), QStringLiteral("en_US"));
    EXPECT_EQ(Mac_LocalSpellChecker::spellCheckerLanguage(QStringLiteral("es")), QStringLiteral("es_ES"));
    EXPECT_EQ(Mac_LocalSpellChecker::spellCheckerLanguage(QStringLiteral("fr")), QStringLiteral("fr"));
    EXPECT_EQ(Mac_LocalSpellChecker::spellCheckerLanguage(QStringLiteral("en_GB")), QStringLiteral("en_GB"));
    EXPECT_EQ(Mac_LocalSpellChecker::spellCheckerLanguage(QString()), std::nullopt);

    struct Case {
        QString text;
        Script dominant;
    };
    // Digits have no script and fall to other, as do the Han characters. In the mixed text
    // Cyrillic wins with 10 letters to 4 although the Latin word comes first.
    const Case words[] = {
        {"Straße", Script::latin},
        {QString::fromUtf8("Москва"), Script::cyrillic},
        {QString::fromUtf8("Αθήνα"), Script::greek},
        {QString::fromUtf8("서울"), Script::hangul},
        {QString::fromUtf8("東京"), Script::other},
        {"1234", Script::other},
        {QString::fromUtf8("Taxi такси такси"), Script::cyrillic},
    };
    for (const Case &c : words) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Mac_LocalSpellChecker::dominantScript(c.text), c.dominant);
    }
    EXPECT_EQ(Mac_LocalSpellChecker::languageScript(QStringLiteral("en_GB")), Script::latin);
    EXPECT_EQ(Mac_LocalSpellChecker::languageScript(QStringLiteral("ru")), Script::cyrillic);
    EXPECT_EQ(Mac_LocalSpellChecker::languageScript(QStringLiteral("ko")), Script::hangul);
    EXPECT_EQ(Mac_LocalSpellChecker::languageScript(QStringLiteral("ja")), Script::other);

    const QString text = QStringLiteral("go to http://a.b/teh now");
    // The range covers only "teh" at 17; the token grows in both directions to the spaces, from 6
    // up to 20.
    EXPECT_EQ(Mac_LocalSpellChecker::surroundingToken({17, 3}, text), QStringLiteral("http://a.b/teh"));
}

} // namespace
} // namespace quillbox
