/*
 * Checks how word records become library entries, how tag lists are merged, compared and stored,
 * how sidebar targets are identified and how a past date is put into words. The entry tests start
 * from two builders, one for a recent word and one for a saved word, and change single fields
 * before calling the entry factories. Larger sets of inputs sit in tables run by a loop, with a
 * scoped trace naming the row that failed. Code that reads the time gets a ManualScheduler through
 * the shared Scheduler pointer, which a test must reset before its clock goes out of scope.
 */
#include "Quillbox/core/RelativeDateFormatter.h"
#include "Quillbox/library/model/LibraryTags.h"
#include "Quillbox/library/model/Mac_LibraryEntry.h"
#include "Quillbox/library/model/Mac_LibrarySidebarTarget.h"
#include "Quillbox/platform/concurrency/ManualScheduler.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

// Written in lower case with braces, while the entry ids expected below hold the same UUIDs in
// upper case without braces. The two differ only in the last digit.
const QUuid recentUuid = QUuid::fromString(QStringLiteral("{0a1b2c3d-0000-4000-8000-00000000000a}"));
const QUuid savedUuid = QUuid::fromString(QStringLiteral("{0a1b2c3d-0000-4000-8000-00000000000b}"));

// The object id, UUID and creation time differ from those of savedWord(), so a check on a joined
// entry can tell which record supplied a value. Without an argument the tags are absent, which is
// not the same as an empty JSON list.
RecentWord recentWord(const std::optional<QString> &tags = std::nullopt)
{
    RecentWord word;
    word.objectId = 7;
    word.id = recentUuid;
    word.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    word.sourceWord = QStringLiteral("house");
    word.sourceCode = QStringLiteral("en");
    word.targetWord = QStringLiteral("Haus");
    word.targetCode = QStringLiteral("de");
    word.userTagsJSON = tags;
    return word;
}

// Has the same texts and language codes as recentWord(), so the two can be joined. Only this
// record carries an analysis and alternatives, so a joined entry that has them took them from
// here.
Word savedWord(const std::optional<QString> &tags = std::nullopt)
{
    Word word;
    word.objectId = 9;
    word.id = savedUuid;
    word.createdAt = QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC);
    // Source code, source text, target code and target text joined by '#'. The fallback test
    // clears this field and still expects the same key, so it has to be rebuilt from those four
    // fields.
    word.pkey = QStringLiteral("en#house#de#Haus");
    word.sourceWord = QStringLiteral("house");
    word.sourceCode = QStringLiteral("en");
    word.targetWord = QStringLiteral("Haus");
    word.targetCode = QStringLiteral("de");
    word.userTagsJSON = tags;
    word.wordAnalysisJSON
        = QStringLiteral(R"({"translationExamples":[],"wordAnalysis":"A building.","possibleMeanings":[]})");
    word.alternativesJSON = QStringLiteral(
        R"([{"normalizedSource":"house","displaySource":"house","translations":[{"normalizedTarget":"haus",)"
        R"("displayTarget":"Haus","posTag":"NOUN","confidence":0.9,"prefixWord":"","backTranslations":[]}]}])");
    return word;
}

TEST(LibraryEntryTest, ARecentWordJoinedToItsSavedWordTakesTheDetailsOfTheSavedWord)
{
    const std::optional<Mac_LibraryEntry> entry = Mac_LibraryEntry::makeFromRecent(
        recentWord(QStringLiteral(R"(["Reise","Café"])")), savedWord(QStringLiteral(R"(["reise","Kunst"])")));
    ASSERT_TRUE(entry);
    // Identity, creation time and tag spelling follow the recent word, even though a saved word is
    // joined to it.
    EXPECT_EQ(entry->id, "recent-0A1B2C3D-0000-4000-8000-00000000000A");
    EXPECT_EQ(entry->pkey, "en#house#de#Haus");
    EXPECT_EQ(entry->createdAt, recentWord().createdAt);
    EXPECT_EQ(entry->recentWordId, 7);
    EXPECT_EQ(entry->savedWordId, 9);
    ASSERT_TRUE(entry->wordAnalysis());
    EXPECT_EQ(entry->wordAnalysis()->wordAnalysis, "A building.");
    ASSERT_EQ(entry->alternatives().size(), 1);
    // The recent word's spelling wins; a tag differing only in case is dropped.
    EXPECT_EQ(entry->userTags, (QList<QString>{"Reise", "Café", "Kunst"}));
    // Facets combine the names of both languages with the merged tags: en and de give English and
    // German. They are a set, so order doesn't matter.
    EXPECT_EQ(entry->facets(), (QSet<QString>{"English", "German", "Reise", "Café", "Kunst"}));

    const std::optional<Mac_LibraryEntry> saved = Mac_LibraryEntry::makeFromSaved(savedWord());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->id, "saved-0A1B2C3D-0000-4000-8000-00000000000B");
    EXPECT_EQ(saved->recentWordId, std::nullopt);
}

TEST(LibraryEntryTest, ARecordLackingATextACodeOrItsIdMakesNoEntry)
{
    struct Case {
        const char *name;
        // A lambda without captures converts to this plain function pointer. Each one clears the
        // same field in both records, so one row tests both factories.
        void (*clear)(RecentWord &, Word &);
    };
    const Case cases[] = {
        {"source text", [](RecentWord &r, Word &w) { r.sourceWord.reset(), w.sourceWord.reset(); }},
        {"target text", [](RecentWord &r, Word &w) { r.targetWord.reset(), w.targetWord.reset(); }},
        {"source code", [](RecentWord &r, Word &w) { r.sourceCode.reset(), w.sourceCode.reset(); }},
        {"target code", [](RecentWord &r, Word &w) { r.targetCode.reset(), w.targetCode.reset(); }},
        {"id", [](RecentWord &r, Word &w) { r.id.reset(), w.id.reset(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, otherwise a field cleared by an earlier row would still be
        // missing and hide what the current row tests.
        RecentWord recent = recentWord();
        Word word = savedWord();
        c.clear(recent, word);
        // The saved word passed here is intact, which shows that it doesn't fill a gap in the
        // recent word.
        EXPECT_FALSE(Mac_LibraryEntry::makeFromRecent(recent, savedWord()));
        EXPECT_FALSE(Mac_LibraryEntry::makeFromSaved(word));
    }
}

TEST(LibraryEntryTest, MissingDetailsAndDatesFallBackWithoutFailingTheEntry)
{
    ManualScheduler clock;
    // Must come before makeFromSaved(), because the missing creation time is taken from the shared
    // scheduler at that point.
    Scheduler::setShared(&clock);
    Word word = savedWord(QStringLiteral("not json"));
    word.pkey.reset();
    word.createdAt.reset();
    // Valid JSON, but without the two lists that savedWord() includes. It counts as no analysis at
    // all rather than a partial one; the empty object in the alternatives below is likewise
    // dropped.
    word.wordAnalysisJSON = QStringLiteral(R"({"wordAnalysis":"no examples"})");
    word.alternativesJSON = QStringLiteral("[{}]");
    const std::optional<Mac_LibraryEntry> entry = Mac_LibraryEntry::makeFromSaved(word);
    // Reset before the first ASSERT, which could leave the test early and keep the shared pointer
    // aimed at a destroyed local clock.
    Scheduler::setShared(nullptr);

    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->pkey, "en#house#de#Haus");
    EXPECT_EQ(entry->createdAt, clock.now());
    EXPECT_FALSE(entry->wordAnalysis());
    EXPECT_TRUE(entry->alternatives().isEmpty());
    EXPECT_TRUE(entry->userTags.isEmpty());
    // A recent word alone carries neither analysis nor alternatives.
    const std::optional<Mac_LibraryEntry> recent = Mac_LibraryEntry::makeFromRecent(recentWord(), std::nullopt);
    ASSERT_TRUE(recent);
    EXPECT_FALSE(recent->wordAnalysis());
    EXPECT_EQ(recent->savedWordId, std::nullopt);
}

TEST(LibraryEntryTest, AnEntryIdReadsAndComparesAsItsText)
{
    const std::optional<Mac_LibraryEntry> recent = Mac_LibraryEntry::makeFromRecent(recentWord(), std::nullopt);
    ASSERT_TRUE(recent);
    const QString recentText = QStringLiteral("recent-0A1B2C3D-0000-4000-8000-00000000000A");
    EXPECT_EQ(recent->id.toString(), recentText);
    EXPECT_EQ(QString(recent->id), recentText);

    // Has 36 characters, so left(35) in the table below is one digit short of a UUID.
    const QString nullUuidText = QStringLiteral("00000000-0000-0000-0000-000000000000");
    struct Case {
        QString text;
        // The id of a record whose text it is, if any.
        std::optional<LibraryEntryId> ofRecord;
    };
    const Case cases[] = {
        {recentText, recent->id},
        {QStringLiteral("saved-0A1B2C3D-0000-4000-8000-00000000000B"),
         LibraryEntryId(LibraryEntryId::Kind::saved, savedUuid)},
        {QStringLiteral("saved-") + nullUuidText, LibraryEntryId(LibraryEntryId::Kind::saved, QUuid())},
        // Another spelling of a record's UUID, or another prefix, is another id.
        {QStringLiteral("recent-0a1b2c3d-0000-4000-8000-00000000000a"), std::nullopt},
        {QStringLiteral("recent-{0A1B2C3D-0000-4000-8000-00000000000A}"), std::nullopt},
        {QStringLiteral("saved-0A1B2C3D-0000-4000-8000-00000000000A"), std::nullopt},
        {QStringLiteral("recent-") + nullUuidText.left(35), std::nullopt},
        {QStringLiteral("recent-1"), std::nullopt},
        {QStringLiteral("saved-"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Made from text alone, while the ids in ofRecord come from a kind and a UUID. Text that
        // names no record, such as "recent-1", must still come back unchanged.
        const LibraryEntryId id(c.text);
        EXPECT_EQ(id.toString(), c.text);
        EXPECT_TRUE(id == c.text);
        EXPECT_EQ(id == recent->id, c.text == recentText);
        if (c.ofRecord) {
            EXPECT_TRUE(id == *c.ofRecord);
        }
        // Compares every pair of rows, each with itself included: ten rows give 100 comparisons.
        // Two ids are equal exactly when their texts are, so a lower-case UUID doesn't match its
        // upper-case form.
        for (const Case &other : cases) {
            EXPECT_EQ(id == LibraryEntryId(other.text), c.text == other.text) << other.text.toStdString();
        }
    }
}

TEST(LibraryTagsTest, TheMergeKeepsTheFirstSpellingOfEachTagUnderCaseAndAccents)
{
    struct Case {
        QList<QString> first;
        QList<QString> second;
        QList<QString> merged;
    };
    // The result keeps the order of first appearance, and repeats inside one list are dropped too.
    // In the last row "B" repeats "b", "c" is new and "A" repeats "a", which leaves b, a, c.
    const Case cases[] = {
        {{}, {}, {}},
        {{"Reise"}, {"reise", "REISE"}, {"Reise"}},
        {{"cafe"}, {"Café"}, {"cafe"}},
        // Decomposed and composed accents are one tag.
        {{QStringLiteral("Cafe\u0301")}, {QStringLiteral("caf\u00e9")}, {QStringLiteral("Cafe\u0301")}},
        // Tags are not trimmed: a surrounding space makes another tag.
        {{"tag"}, {" tag", "tag "}, {"tag", " tag", "tag "}},
        {{"b", "a", "B"}, {"c", "A"}, {"b", "a", "c"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringList(c.first).join(u',').toStdString() + " + "
                     + QStringList(c.second).join(u',').toStdString());
        EXPECT_EQ(LibraryTags::mergeTags(c.first, c.second), c.merged);
    }
}

TEST(LibraryTagsTest, EachOfTheThreeComparisonsHasItsOwnRule)
{
    struct Case {
        const char *left;
        const char *right;
        bool equalIgnoringCaseAndDiacritics;
        bool containedUnderTheLocale;
    };
    // Containment asks whether the left text holds the right one, so "Reisen" contains "REIS"
    // without being equal to it.
    const Case cases[] = {
        {"Reise", "reise", true, true},        {"Café", "cafe", true, false}, // containment keeps the accents
        {"Straße", "STRASSE", true, false}, // full case folding: ß is ss
        {"Ångström", "angstrom", true, false}, {"Reisen", "REIS", false, true}, // a part of the tag
        {"tag ", "tag", false, true}, // no trimming
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.left) + " / " + c.right);
        // The literals hold accented letters as UTF-8 bytes; reading them as Latin-1 would split
        // "é" into two characters.
        const QString left = QString::fromUtf8(c.left);
        const QString right = QString::fromUtf8(c.right);
        EXPECT_EQ(LibraryTags::equalIgnoringCaseAndDiacritics(left, right), c.equalIgnoringCaseAndDiacritics);
        EXPECT_EQ(LibraryTags::localizedCaseInsensitiveContains(left, right), c.containedUnderTheLocale);
    }
}

TEST(LibraryTagsTest, StoredTagTextsReadAsListsAndOnlyReadableOnesAreRewritten)
{
    // Unreadable text is shown as an empty list but is not writable, so a caller can tell it from
    // a list that really is empty and avoid overwriting it.
    struct Case {
        std::optional<QString> text;
        QList<QString> shown;
        bool writable;
    };
    const Case cases[] = {
        {std::nullopt, {}, true},
        {QString(), {}, true},
        {QStringLiteral(R"(["a","b"])"), {"a", "b"}, true},
        {QStringLiteral("[]"), {}, true},
        {QStringLiteral("not json"), {}, false},
        {QStringLiteral(R"({"a":1})"), {}, false},
        {QStringLiteral("[1,2]"), {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.value_or(QStringLiteral("<absent>")).toStdString());
        EXPECT_EQ(LibraryTags::decodeTagsJSON(c.text), c.shown);
        EXPECT_EQ(LibraryTags::decodeForWriting(c.text).has_value(), c.writable);
    }
    // An empty list is stored as no value, not as "[]", though both read back as empty.
    EXPECT_EQ(LibraryTags::encodeTagsJSON({}), std::nullopt);
    EXPECT_EQ(LibraryTags::encodeTagsJSON({"Café", "a\"b"}), QStringLiteral(R"(["Café","a\"b"])"));
}

TEST(LibrarySidebarTargetTest, IdsAndEquality)
{
    // The "tag-" prefix keeps a tag called "all" apart from the fixed target of that name.
    EXPECT_EQ(Mac_LibrarySidebarTarget::tag(QStringLiteral("all")).id(), "tag-all");
    EXPECT_EQ(Mac_LibrarySidebarTarget::all().id(), "all");
    EXPECT_EQ(Mac_LibrarySidebarTarget::saved().id(), "saved");
    EXPECT_FALSE(Mac_LibrarySidebarTarget::tag(QStringLiteral("all")) == Mac_LibrarySidebarTarget::all());
    // Case matters here, unlike in mergeTags(), yet the composed and decomposed forms of an accent
    // still match.
    EXPECT_FALSE(Mac_LibrarySidebarTarget::tag(QStringLiteral("Tag")) == Mac_LibrarySidebarTarget::tag("tag"));
    EXPECT_TRUE(Mac_LibrarySidebarTarget::tag(QStringLiteral("Cafe\u0301"))
                == Mac_LibrarySidebarTarget::tag(QStringLiteral("Caf\u00e9")));
}

class RelativeDateTest : public ::testing::Test
{
protected:
    RelativeDateTest()
    {
        // EXPECT is used because a fatal ASSERT contains a return statement that a constructor
        // can't hold.
        EXPECT_TRUE(english.load(QStringLiteral("quillbox_en"), QStringLiteral(QUILLBOX_TRANSLATIONS)));
        QCoreApplication::installTranslator(&english);
        Scheduler::setShared(&clock);
    }
    ~RelativeDateTest() override
    {
        // Runs before the members are destroyed, so neither the scheduler nor the application is
        // left pointing at a dead clock or translator.
        Scheduler::setShared(nullptr);
        QCoreApplication::removeTranslator(&english);
        QLocale::setDefault(userLocale);
    }
    // A negative argument gives a date in the future.
    QDateTime ago(qint64 seconds) const { return clock.now().addSecs(-seconds); }

    ManualScheduler clock{QDateTime(QDate(2026, 3, 15), QTime(12, 0), Qt::UTC)};
    QTranslator english;
    // Captures the default locale when the fixture is built, so the destructor can restore it
    // after a test has changed it.
    const QLocale userLocale;
};

constexpr qint64 minute = 60;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;

TEST_F(RelativeDateTest, EnglishCountsTheLargestWholeUnit)
{
    struct Case {
        qint64 secondsAgo;
        const char *text;
    };
    // The remainder is dropped, not rounded: 15 days is two weeks and a day and reads "2 weeks
    // ago", while 6 days falls short of a week and stays in days.
    const Case cases[] = {
        {0, "0 seconds ago"},          {-5 * day, "0 seconds ago"}, // a future date reads as now
        {1, "1 second ago"},           {59, "59 seconds ago"},      {minute, "1 minute ago"},
        {2 * minute, "2 minutes ago"}, {hour, "1 hour ago"},        {day, "1 day ago"},
        {6 * day, "6 days ago"},       {7 * day, "1 week ago"},     {15 * day, "2 weeks ago"},
        {40 * day, "1 month ago"},     {400 * day, "1 year ago"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.secondsAgo);
        EXPECT_EQ(relativeDateText(ago(c.secondsAgo)), QString::fromUtf8(c.text));
    }
}

TEST_F(RelativeDateTest, TheUsersLocaleWordsTheDateWithItsOwnPluralFormsAndDigits)
{
    struct Case {
        const char *locale;
        qint64 secondsAgo;
        const char *text;
    };
    // Polish picks a plural form by the number's ending, so 22 takes "minuty" like 2, while 5
    // takes "minut". The Arabic rows expect 23 in Arabic-Indic digits, and two days as a single
    // dual word without a digit.
    const Case cases[] = {
        {"pl_PL", 0, "0 sekund temu"},
        {"pl_PL", -hour, "0 sekund temu"},
        {"pl_PL", minute, "1 minutę temu"},
        {"pl_PL", 2 * minute, "2 minuty temu"},
        {"pl_PL", 5 * minute, "5 minut temu"},
        {"pl_PL", 22 * minute, "22 minuty temu"},
        {"pl_PL", day, "1 dzień temu"},
        {"pl_PL", 3 * day, "3 dni temu"},
        {"de_DE", 23 * hour, "vor 23 Stunden"},
        {"de_DE", day, "vor 1 Tag"},
        {"de_DE", 15 * day, "vor 2 Wochen"},
        {"ar_EG", 23 * hour, "\u0642\u0628\u0644 \u0662\u0663 \u0633\u0627\u0639\u0629"},
        {"ar_EG", 2 * day, "\u0642\u0628\u0644 \u064a\u0648\u0645\u064a\u0646"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.secondsAgo));
        // relativeDateText() takes no locale argument, so the process-wide default has to be set
        // before each call.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(relativeDateText(ago(c.secondsAgo)), QString::fromUtf8(c.text));
    }
}

} // namespace
