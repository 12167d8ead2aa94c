/*
 * Checks the in-memory set of dismissed corrections. A finding's two texts are folded into one
 * key, which dismiss() puts into keys() before emitting changed. Everything happens within the
 * call, so no event loop is needed.
 */
#include "Quillbox/checker/model/Mac_CheckerSessionDismissStore.h"

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

// Declared only here, so key() and dismiss() can depend on nothing beyond these two members.
struct Finding {
    QString original;
    QString suggestion;
};

TEST(CheckerSessionDismissStoreTest, KeysFoldTheTextsAndIgnoreEverythingElse)
{
    // Folding lowers case but does not expand ß, so "STRASSE" and "Straße" stay different.
    const struct {
        const char *name;
        Finding finding;
        QString key;
    } cases[] = {
        {"blanks and capitals folded", {" recieve", "Receive\n"}, QStringLiteral("recieve\u2192receive")},
        {"no suggestion", {"\tTeh ", ""}, QStringLiteral("teh\u2192")},
        {"beyond ASCII", {"STRASSE", "Straße"}, QStringLiteral("strasse\u2192straße")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Mac_CheckerSessionDismissStore::key(c.finding), c.key);
    }
}

TEST(CheckerSessionDismissStoreTest, ADismissalHidesTheSameCorrectionAnywhere)
{
    Mac_CheckerSessionDismissStore store;
    int changes = 0;
    QObject::connect(&store, &Mac_CheckerSessionDismissStore::changed, [&] { ++changes; });
    store.dismiss(Finding{" recieve", "Receive"});
    store.dismiss(Finding{"recieve", "receive"});
    // Both findings fold to one key, yet the repeated dismissal signals again.
    EXPECT_EQ(store.keys().size(), 1);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(store.keys().contains(Mac_CheckerSessionDismissStore::key(Finding{"RECIEVE", "receive "})));
    EXPECT_FALSE(store.keys().contains(Mac_CheckerSessionDismissStore::key(Finding{"recieve", "relieve"})));
    // A new process starts with nothing dismissed.
    EXPECT_TRUE(Mac_CheckerSessionDismissStore().keys().isEmpty());
}

} // namespace
