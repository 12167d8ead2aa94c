/*
 * Checks which fields the entities fill in or rewrite themselves when a StoreContext inserts and
 * saves them: ids and dates on insert, and a Word's updatedAt and translation key by the time it
 * is saved. All tests work on the shared view context of CoreDataController. The Word tests that
 * concern saving go through one helper that saves and fetches the row by id, so their expectations
 * see the stored row and not the object in memory.
 */
#include "Quillbox/platform/persistence/StoreContext.h"
#include "Quillbox/store/CoreDataController.h"
#include "Quillbox/store/RecentWord.h"
#include "Quillbox/store/TranslationActivity.h"
#include "Quillbox/store/Word.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace quillbox;

namespace {

// Dates are kept to the millisecond.
QDateTime nowInStore()
{
    return QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch());
}

// Works on its own copy of the word, so the caller's object keeps the values from before the save
// and can be compared with the stored row that is returned.
Word savedAndReadBack(Word word)
{
    StoreContext &context = CoreDataController::viewContext();
    // An objectId of 0 is taken as a word that was not inserted yet. A word returned by an earlier
    // call goes to update() and so changes its row instead of adding one.
    if (word.objectId == 0)
        context.insert(word);
    else
        context.update(word);
    EXPECT_EQ(context.save(), std::nullopt);
    // The id is set by now even if the caller left it empty, because insert() fills it in on this
    // copy.
    const QList<Word> found = context.fetch<Word>(FetchRequest().where(QStringLiteral("id"), *word.id)).objects;
    EXPECT_EQ(found.size(), 1);
    // value(0) gives a default Word when nothing was found, so the caller's expectations fail
    // instead of the access going out of range.
    return found.value(0);
}

TEST(EntityHooks, InsertsGetFreshIdsAndTheInsertTime)
{
    StoreContext &context = CoreDataController::viewContext();
    const QDateTime before = nowInStore();
    Word words[2];
    RecentWord recents[2];
    TranslationActivity counters[2];
    for (int i = 0; i < 2; ++i) {
        context.insert(words[i]);
        context.insert(recents[i]);
        context.insert(counters[i]);
    }
    // The bounds are inclusive because all six inserts can fall into one millisecond.
    const QDateTime after = nowInStore();

    QSet<QUuid> ids;
    // A failed ASSERT_ leaves only this lambda, so the remaining records are still checked.
    const auto check = [&](const std::optional<QUuid> &id, const std::optional<QDateTime> &createdAt) {
        ASSERT_TRUE(id && !id->isNull());
        ids.insert(*id);
        ASSERT_TRUE(createdAt);
        EXPECT_GE(*createdAt, before);
        EXPECT_LE(*createdAt, after);
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        check(words[i].id, words[i].createdAt);
        check(recents[i].id, recents[i].createdAt);
        check(counters[i].id, counters[i].createdAt);
        EXPECT_EQ(counters[i].updatedAt, counters[i].createdAt);
    }
    // One set for all three types: 2 records of each give 6 ids, and a repeat within a type or
    // between types makes it smaller.
    EXPECT_EQ(ids.size(), 6);
    // The first save comes after the checks, which shows that insert() itself set the ids and
    // dates.
    ASSERT_EQ(context.save(), std::nullopt);
}

TEST(EntityHooks, OnlyAWordKeepsTheIdentityItWasGiven)
{
    StoreContext &context = CoreDataController::viewContext();
    const QUuid given = QUuid::createUuid();
    // A date in 2020 cannot be mistaken for the insert time.
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(1'600'000'000'000);
    Word word;
    word.id = given;
    word.createdAt = created;
    context.insert(word);
    EXPECT_EQ(word.id, given);
    EXPECT_EQ(word.createdAt, created);

    RecentWord recent;
    recent.id = given;
    recent.createdAt = created;
    // RecentWord replaces both values on insert. Code that needs a certain id has to set it after
    // insert() and then call update().
    context.insert(recent);
    EXPECT_NE(recent.id, given);
    EXPECT_NE(recent.createdAt, created);
    // Drops the two unsaved inserts, which the next save on the shared context would otherwise
    // write.
    context.rollback();
}

TEST(EntityHooks, SavingAWordRefreshesOnlyAnOldOrMissingUpdatedAt)
{
    struct Case {
        const char *name;
        // Age of updatedAt at the time of the save. Without a value the date stays unset, and a
        // negative age puts it in the future: -60'000 gives now plus one minute.
        std::optional<qint64> ageMs;
        bool refreshed;
    };
    // The first two cases only place the limit between 5 and 11 seconds; they do not fix its exact
    // value.
    const Case cases[] = {
        {"5 s old", 5'000, false},
        {"11 s old", 11'000, true},
        {"missing", std::nullopt, true},
        {"in the future", -60'000, false},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        Word word;
        if (entry.ageMs)
            word.updatedAt = nowInStore().addMSecs(-*entry.ageMs);
        const QDateTime beforeSave = nowInStore();
        const Word stored = savedAndReadBack(word);
        ASSERT_TRUE(stored.updatedAt);
        if (entry.refreshed) {
            EXPECT_GE(*stored.updatedAt, beforeSave);
            EXPECT_LE(*stored.updatedAt, nowInStore());
        } else {
            EXPECT_EQ(stored.updatedAt, word.updatedAt);
        }
    }
}

TEST(EntityHooks, SavingAWordKeepsItsTranslationKey)
{
    struct Case {
        const char *name;
        std::optional<QString> sourceCode, sourceWord, targetCode, targetWord, pkey;
        std::optional<QString> expected;
    };
    const QString hostile = QStringLiteral("it's \"x\"'); DELETE FROM Word; --");
    // A key joins source code, source word, target code and target word with "#", and a missing
    // code counts as empty text: "#hello##hola". With a missing source or an empty target no key
    // is built, and the word keeps the one it had, if any.
    const Case cases[] = {
        {"both codes",
         QStringLiteral("en"),
         QStringLiteral("hello"),
         QStringLiteral("es"),
         QStringLiteral("hola"),
         {},
         QStringLiteral("en#hello#es#hola")},
        {"no codes", {}, QStringLiteral("hello"), {}, QStringLiteral("hola"), {}, QStringLiteral("#hello##hola")},
        {"a stale key", QStringLiteral("en"), QStringLiteral("hello"), QStringLiteral("de"), QStringLiteral("hallo"),
         QStringLiteral("en#hello#es#hola"), QStringLiteral("en#hello#de#hallo")},
        {"empty target, no key",
         QStringLiteral("en"),
         QStringLiteral("hello"),
         QStringLiteral("es"),
         QString(),
         {},
         {}},
        {"empty target keeps the key", QStringLiteral("en"), QStringLiteral("hello"), QStringLiteral("es"), QString(),
         QStringLiteral("old"), QStringLiteral("old")},
        {"no source", {}, {}, QStringLiteral("es"), QStringLiteral("hola"), {}, {}},
        {"text that looks like SQL",
         QStringLiteral("en"),
         hostile,
         QStringLiteral("es"),
         hostile,
         {},
         QStringLiteral("en#") + hostile + QStringLiteral("#es#") + hostile},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        Word word;
        word.sourceCode = entry.sourceCode;
        word.sourceWord = entry.sourceWord;
        word.targetCode = entry.targetCode;
        word.targetWord = entry.targetWord;
        word.pkey = entry.pkey;
        const Word stored = savedAndReadBack(word);
        EXPECT_EQ(stored.pkey, entry.expected);
        EXPECT_EQ(stored.sourceWord, entry.sourceWord);
        EXPECT_EQ(stored.targetWord, entry.targetWord);
        // Rows of earlier cases stay in the store, so each expected key may occur only once in the
        // table for this count to be 1.
        if (entry.expected) {
            EXPECT_EQ(CoreDataController::viewContext()
                          .fetch<Word>(FetchRequest().where(QStringLiteral("pkey"), *entry.expected))
                          .objects.size(),
                      1);
        }
    }
}

TEST(EntityHooks, ALaterChangeOfTheTextsMovesTheKey)
{
    Word word;
    word.sourceWord = QStringLiteral("hello");
    word.targetWord = QStringLiteral("hola");
    Word stored = savedAndReadBack(word);
    // The stored key is "#hello##hola" at this point; the next call updates the same row and must
    // rebuild it.
    stored.targetWord = QStringLiteral("buenas");
    stored = savedAndReadBack(stored);
    EXPECT_EQ(stored.pkey, QStringLiteral("#hello##buenas"));

    StoreContext &context = CoreDataController::viewContext();
    context.remove(stored);
    ASSERT_EQ(context.save(), std::nullopt);
    // The fetch has no filter, so the test needs a store that held no other words.
    EXPECT_TRUE(context.fetch<Word>().objects.isEmpty());
}

} // namespace
