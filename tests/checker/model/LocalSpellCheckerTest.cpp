/*
 * Checks the local spell checker against real Hunspell dictionaries, so the expected guesses rest
 * on the English, German and Russian ones. Spans are reduced to range, original and guess, which
 * lets whole lists be compared. The scan of a whole text is the reference for the scan by
 * sentence, which goes through a cache and must give the same list after edits, under other
 * languages and once a dictionary is added. Other tests cover single words, logging, and the
 * mapping of languages and scripts.
 */
#include "Quillbox/checker/model/Mac_LocalSpellChecker.h"
#include "Quillbox/checker/model/SpellingSpanCache.h"
#include "Quillbox/platform/spelling/SpellChecker.h"
#include "support/NeededLibraries.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using Script = Mac_LocalSpellChecker::TextScript;

// The part of a span that differs between findings. Type and message are the same for all spelling
// findings, so findingsOf checks them and leaves them out.
struct Finding {
    TextRange range;
    QString original;
    QString suggestion;

    bool operator==(const Finding &other) const = default;
};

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

// GoogleTest finds this function by its name and namespace, so a failure shows "9+3 teh->the"
// instead of raw bytes.
void PrintTo(const Finding &finding, std::ostream *out)
{
    *out << finding.range.location << "+" << finding.range.length << " " << finding.original.toStdString() << "->"
         << finding.suggestion.toStdString();
}

// A Qt message handler is a plain function pointer and cannot capture, so what it records has to
// live outside the test.
QStringList debugMessages;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    debugMessages.append(message);
}

// Hunspell is loaded by the first check, not with the program.
TEST(LocalSpellChecker, HunspellIsNotLoadedWithTheProgram)
{
    const QStringList needed = test::neededLibraries();
    // With an empty list the loop below would check nothing and pass.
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
    // The emoji takes two units, so "teh" starts at 2 + 1 + 2 + 4 = 9. A word that some user
    // language of its script accepts is forgiven. If none does, the guess comes from the main
    // language where the script fits, hence the English "Hung err", and from Russian for a
    // Cyrillic word. Without a dictionary for the main language nothing is flagged, even with
    // English among the user's languages.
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
    // Sixty misspellings of four units each, space included. The fiftieth starts at 49 * 4 = 196,
    // which shows that the first fifty in text order are kept.
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("teh ");
    const QList<ResolvedGrammarSpan> spans = Mac_LocalSpellChecker::scan(text, QStringLiteral("en"), {});
    ASSERT_EQ(spans.size(), 50);
    EXPECT_EQ(spans.last().range, (TextRange{49 * 4, 3}));
}

TEST(LocalSpellChecker, ScansOnItsWorkerAndAnswersOnTheCallersThread)
{
    const QString text = QStringLiteral("a smal cat");
    // waitFor runs an event loop until the task is done, so an answer sent to this thread can
    // arrive while the test waits.
    const QList<ResolvedGrammarSpan> spans = QCoro::waitFor(Mac_LocalSpellChecker::spans(
        text, Mac_SentenceSegmenter::segments(text), QStringLiteral("en"), {}, std::make_shared<SpellingSpanCache>()));
    ASSERT_EQ(spans.size(), 1);
    EXPECT_EQ(spans.first().range, (TextRange{2, 4}));
}

// The findings of the text scanned piece by piece, through the cache, against the scan of the
// whole text.
QList<Finding> expectSameAsWholeScan(const QString &text, const std::optional<QString> &language,
                                     const QSet<QString> &userLanguages, SpellingSpanCache &cache)
{
    // This scan takes no cache, so a stale entry cannot spoil the reference. Its findings are
    // returned for callers that compare one choice of languages with another.
    const QList<Finding> whole = findingsOf(Mac_LocalSpellChecker::scan(text, language, userLanguages));
    EXPECT_EQ(findingsOf(Mac_LocalSpellChecker::scanBySentence(text, Mac_SentenceSegmenter::segments(text), language,
                                                               userLanguages, cache)),
              whole)
        << text.toStdString();
    return whole;
}

TEST(LocalSpellChecker, ScanBySentenceFindsWhatTheWholeScanFindsEditAfterEdit)
{
    // Sentences that start without a space before them: an address's token and a closing quote
    // run on into the next sentence, and so does a mark after a space.
    const QString start = QStringLiteral("I saw teh cat. It sat on a matt. Visit www.exmaple.com?Teh page is there. "
                                         "She said \"Recieve it.\"Then wnet home. A mark \u0301Wrold here. "
                                         "Ich habe Hunger. Nothing is wrong here.");
    struct Edit {
        const char *name;
        std::function<QString(QString)> apply;
    };
    // Each edit works on the text left by those before it, so their order counts: if a phrase had
    // already been changed, its replacement would do nothing and the step would test the same text
    // twice. Putting "Frist things first. " in front moves the later findings by 20 units, also
    // where a sentence was seen before.
    const Edit edits[] = {
        {"as first seen", [](QString text) { return text; }},
        {"a letter typed into a word", [](QString text) { return text.replace("matt", "mattt"); }},
        {"a misspelling mended", [](QString text) { return text.replace("teh", "the"); }},
        {"two sentences joined", [](QString text) { return text.replace("cat. It", "cat and it"); }},
        {"a sentence split", [](QString text) { return text.replace("Visit", "Go. Visti"); }},
        {"a sentence deleted", [](QString text) { return text.remove("Ich habe Hunger. "); }},
        {"a sentence put first moves every finding", [](QString text) { return "Frist things first. " + text; }},
        {"the address split from its sentence", [](QString text) { return text.replace("com?Teh", "com? Teh"); }},
        {"fifty findings reached across sentences",
         [](QString text) {
             // Thirty sentences with two misspellings each pass the limit on their own, so the cut
             // falls among them. The next edit adds a finding ahead of them and so moves the cut.
             for (int i = 0; i < 30; ++i)
                 text += QStringLiteral(" Teh wnet.");
             return text;
         }},
        {"a finding before the fiftieth", [](QString text) { return text.replace("Nothing", "Nothnig"); }},
    };
    // One cache serves all edits; with a fresh one for each, no step would meet entries left by an
    // earlier text.
    SpellingSpanCache cache;
    QString text = start;
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        text = edit.apply(text);
        expectSameAsWholeScan(text, QStringLiteral("en"), {"en"}, cache);
    }
}

TEST(LocalSpellChecker, ScanBySentenceAsksTheCacheOnlyUnderTheSameDictionaries)
{
    const QString text = QStringLiteral("I saw teh cat. Ich habe Hunger. Das ist ein Tset. Wir haben zork gesehen.");
    SpellingSpanCache cache;
    const QList<Finding> english = expectSameAsWholeScan(text, QStringLiteral("en"), {"en"}, cache);
    // Another user language forgives its words; another main language flags others.
    const QList<Finding> withGerman = expectSameAsWholeScan(text, QStringLiteral("en"), {"en", "de"}, cache);
    // If both settings gave the same list, an entry reused under the wrong languages would go
    // unnoticed.
    EXPECT_NE(withGerman, english);
    const QList<Finding> german = expectSameAsWholeScan(text, QStringLiteral("de"), {"en"}, cache);
    EXPECT_NE(german, english);
    EXPECT_NE(german, withGerman);
    EXPECT_EQ(expectSameAsWholeScan(text, QStringLiteral("en"), {"en"}, cache), english);

    // A dictionary installed for a user language: its words are no longer flagged.
    if (!SpellChecker::availableLanguages().filter(QRegularExpression(QStringLiteral("^nl(_|$)"))).isEmpty())
        GTEST_SKIP() << "a Dutch dictionary is installed already";
    const auto flagsZork = [](const QList<Finding> &findings) {
        return std::any_of(findings.begin(), findings.end(),
                           [](const Finding &finding) { return finding.original == u"zork"; });
    };
    // Fills the cache while no Dutch dictionary is there. The call after the installation has the
    // same arguments, so an answer kept from here would still flag "zork".
    const QList<Finding> beforeDutch = expectSameAsWholeScan(text, QStringLiteral("de"), {"de", "nl"}, cache);
    ASSERT_TRUE(flagsZork(beforeDutch)) << testing::PrintToString(beforeDutch);
    QTemporaryDir folder;
    const QByteArray previous = qgetenv("DICPATH");
    // Runs also when an assertion below leaves the test early. Being declared after the folder, it
    // is destroyed first, so DICPATH no longer names the folder when that is deleted.
    const auto restore = qScopeGuard([&] { qputenv("DICPATH", previous); });
    qputenv("DICPATH", QFile::encodeName(folder.path()));
    // A dictionary of one word; the .dic file opens with the number of its entries. Each file is
    // closed, and so written out, at the end of its turn of the loop, before the next scan.
    for (const auto &[name, contents] : {std::pair{"nl.aff", "SET UTF-8\nTRY ekorz\n"}, {"nl.dic", "1\nzork\n"}}) {
        QFile file(QDir(folder.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    const QList<Finding> withDutch = expectSameAsWholeScan(text, QStringLiteral("de"), {"de", "nl"}, cache);
    EXPECT_FALSE(flagsZork(withDutch)) << testing::PrintToString(withDutch);
}

TEST(LocalSpellChecker, LogsAMissingDictionaryOnce)
{
    QLoggingCategory::setFilterRules(QStringLiteral("QuillboxMac.Checker.debug=true"));
    debugMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    // Six questions, one message. The functions are static, so what was logged is remembered
    // beyond a single test, and the language has to be one that no earlier test asked for.
    for (int i = 0; i < 3; ++i) {
        // An assertion that returned early here would leave the recording handler installed for
        // the tests that follow.
        EXPECT_TRUE(Mac_LocalSpellChecker::scan(QStringLiteral("teh"), QStringLiteral("yo"), {}).isEmpty());
        EXPECT_FALSE(Mac_LocalSpellChecker::isMisspelled(QStringLiteral("teh"), QStringLiteral("yo"), {}));
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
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
    // Blanks around a word are cut off first, so spaces alone count as empty. Russian is no
    // candidate for "Haus", which stays wrong; without a main language nothing is flagged, even
    // with English among the user's.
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
    EXPECT_EQ(Mac_LocalSpellChecker::spellCheckerLanguage(QStringLiteral("en")), QStringLiteral("en_US"));
    EXPECT_EQ(Mac_LocalSpellChecker::spellCheckerLanguage(QStringLiteral("es")), QStringLiteral("es_ES"));
    EXPECT_EQ(Mac_LocalSpellChecker::spellCheckerLanguage(QStringLiteral("fr")), QStringLiteral("fr"));
    EXPECT_EQ(Mac_LocalSpellChecker::spellCheckerLanguage(QStringLiteral("en_GB")), QStringLiteral("en_GB"));
    EXPECT_EQ(Mac_LocalSpellChecker::spellCheckerLanguage(QString()), std::nullopt);

    struct Case {
        QString text;
        Script dominant;
    };
    // The script with the most letters wins: in the last text ten Cyrillic letters stand against
    // four Latin ones. Digits count for no script.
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
    // The token reaches to the spaces on both sides, here from 6 up to 20, and so shows the
    // address around the "teh" at 17.
    EXPECT_EQ(Mac_LocalSpellChecker::surroundingToken({17, 3}, text), QStringLiteral("http://a.b/teh"));
}

} // namespace
} // namespace quillbox
