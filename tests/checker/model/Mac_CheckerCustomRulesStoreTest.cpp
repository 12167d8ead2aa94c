/*
 * Exercises the store that keeps an account's custom checker rules in a cloud collection, once for
 * every cloud backend this binary offers. A test places documents straight into the cloud or edits
 * through a store, then spins the event loop until the store's listener has delivered the outcome.
 * What the store itself sent is judged by the calls recorded in faults. Apart from the seeding
 * test, the tests mark the account as seeded before they make a store, so that the two samples do
 * not mix with the rules they count.
 */
#include "CheckerStoreFixture.h"

#include "Quillbox/checker/model/Mac_CheckerCustomRulesStore.h"
#include "support/ManualClock.h"

using namespace quillbox;

namespace {

class CheckerCustomRulesStoreTest : public test::CheckerStoreFixture
{
protected:
    // The counter is connected once the store exists, so a change emitted inside the constructor
    // would not be counted. The counter must outlive the store, which keeps writing through the
    // pointer.
    std::unique_ptr<Mac_CheckerCustomRulesStore> makeStore(int *changes = nullptr)
    {
        auto store = std::make_unique<Mac_CheckerCustomRulesStore>(auth, faults);
        if (changes)
            QObject::connect(store.get(), &Mac_CheckerCustomRulesStore::changed, [changes] { ++*changes; });
        return store;
    }
    static CloudCollectionReference rules(const QString &uid = QStringLiteral("alice"))
    {
        return Mac_CheckerCustomRulesStore::rulesCollection(uid);
    }
    // Keeps the order of the list, so comparing the result also checks the sorting.
    static QStringList idsOf(const QList<Mac_CheckerCustomRule> &list)
    {
        QStringList ids;
        for (const Mac_CheckerCustomRule &rule : list)
            ids.append(rule.id);
        return ids;
    }
    // The id field is overwritten with the document's name, and a missing name is filled with the
    // id. Tests that need a nameless document, or an id that differs from the document's name,
    // call place() directly.
    void placeRule(const QString &id, CloudFields fields, const QString &uid = QStringLiteral("alice"))
    {
        fields.insert(QStringLiteral("id"), id);
        if (!fields.contains(QStringLiteral("name")))
            fields.insert(QStringLiteral("name"), id);
        place(rules(uid).document(id), fields);
    }
    // Must run before makeStore(): a store that finds this flag unset for a named account writes
    // the samples.
    void markSeeded(const QString &uid = QStringLiteral("alice"))
    {
        place(CloudUserArea::userDocument(uid), {{"checkerCustomRulesSeeded", true}});
    }
};

TEST_P(CheckerCustomRulesStoreTest, ANewAccountGetsTheSamplesOnceAnAnonymousOneNever)
{
    int changes = 0;
    auto store = makeStore(&changes);
    ASSERT_TRUE(test::spinUntil([&] { return store->userRules().size() == 2; }));
    EXPECT_EQ(store->userRules(), Mac_CheckerCustomRulesStore::sampleRules());
    EXPECT_EQ(idsOf(store->userRules()), (QStringList{"sample-lowercase-start", "sample-missing-period"}));
    EXPECT_TRUE(store->enabledInstructions().isEmpty());
    // The flag has to be in the cloud before this store goes, or the second store could find it
    // unset and seed again.
    ASSERT_TRUE(test::spinUntil([&] {
        return read(CloudUserArea::userDocument(QStringLiteral("alice"))).fields().value("checkerCustomRulesSeeded")
            == true;
    }));

    // Deleted samples stay deleted at the next start.
    for (const Mac_CheckerCustomRule &sample : store->userRules())
        store->remove(sample);
    ASSERT_TRUE(test::spinUntil([&] { return store->userRules().isEmpty(); }));
    // The old store goes before the calls are cleared, so the count below belongs to the new one
    // alone.
    store.reset();
    faults.clearCalls();
    store = makeStore(&changes);
    changes = 0;
    // Both the listener's first answer and the seeding read must be behind us. Until then an empty
    // list and the absence of writes would prove nothing; the extra turn after it gives a mistaken
    // write time to appear.
    ASSERT_TRUE(test::spinUntil([&] { return changes > 0 && faults.callCount(Op::GetDocument) == 1; }));
    test::spinOnce();
    EXPECT_TRUE(store->userRules().isEmpty());
    EXPECT_TRUE(writesBelow(QStringLiteral("users/alice")).isEmpty());

    // An anonymous account is listened to but never seeded.
    faults.clearCalls();
    changes = 0;
    signIn(QStringLiteral("anonymous-1"), true);
    // One change for emptying the list at the switch of accounts, one for the listener's first
    // answer.
    ASSERT_TRUE(test::spinUntil([&] { return changes == 2; }));
    test::spinOnce();
    EXPECT_EQ(faults.callCount(Op::AddListener), 1);
    EXPECT_EQ(faults.callCount(Op::GetDocument), 0);
    EXPECT_TRUE(writesBelow(QStringLiteral("users/")).isEmpty());
}

TEST_P(CheckerCustomRulesStoreTest, RulesTravelToASecondStoreAndBecomePromptLines)
{
    markSeeded();
    auto first = makeStore();
    auto second = makeStore();
    first->add({.name = QStringLiteral("  Slang\n"), .instruction = QStringLiteral(" Allow gonna ")});
    ASSERT_TRUE(test::spinUntil([&] { return second->userRules().size() == 1; }));
    Mac_CheckerCustomRule rule = second->userRules().first();
    // 36 characters is the length of a UUID written with hyphens and without braces.
    EXPECT_EQ(rule.id.size(), 36);
    EXPECT_EQ(rule.id, rule.id.toUpper());
    EXPECT_EQ(rule.name, QStringLiteral("Slang"));
    EXPECT_TRUE(rule.enabled && !rule.isSample && rule.createdAt.has_value());
    EXPECT_EQ(second->enabledInstructions(), QStringList{"Slang: Allow gonna"});

    rule.enabled = false;
    second->save(rule, QStringLiteral("alice"));
    // value(0) gives a default rule if the list is empty at that moment, where first() would be
    // out of range.
    ASSERT_TRUE(test::spinUntil([&] { return !first->userRules().value(0).enabled; }));
    EXPECT_TRUE(first->enabledInstructions().isEmpty());

    second->remove(rule);
    ASSERT_TRUE(test::spinUntil([&] { return first->userRules().isEmpty(); }));
}

TEST_P(CheckerCustomRulesStoreTest, AdditionsAreTrimmedCutAndCapped)
{
    markSeeded();
    int changes = 0;
    const auto store = makeStore(&changes);
    // An e followed by a combining accent is one character in two UTF-16 units, so this is 100
    // characters in 200 units. The cut at 80 characters therefore keeps 160 units; a cut at 80
    // units would keep 40 characters.
    const QString accented = QStringLiteral("e\u0301").repeated(100);
    // No storedName means that the addition is refused and must not lead to a call.
    struct Case {
        const char *name;
        Mac_CheckerCustomRulesStore::NewRule rule;
        std::optional<QString> storedName;
        QString storedInstruction;
    };
    const Case cases[] = {
        {"a name of blanks", {QStringLiteral(" \n\t "), QStringLiteral("x")}, std::nullopt, {}},
        {"a long name keeps 80 characters", {QString(100, u'n'), {}}, QString(80, u'n'), {}},
        {"characters, not code units", {accented, {}}, accented.left(160), {}},
        {"a long instruction keeps 200",
         {QStringLiteral("i"), QString(250, u'i')},
         QStringLiteral("i"),
         QString(200, u'i')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        faults.clearCalls();
        store->add(c.rule);
        const QList<test::FaultInjectingCloudDocuments::Call> &calls = faults.calls();
        // Checked without spinning: the store issues its write inside add().
        ASSERT_EQ(calls.size(), c.storedName ? 1 : 0);
        if (!c.storedName)
            continue;
        // The store makes up the id itself, so the path of the recorded write is the way to find
        // the document again.
        ASSERT_TRUE(test::spinUntil([&] {
            for (const CloudDocumentSnapshot &doc : readAll(rules()))
                if (doc.reference().path() == calls.first().path)
                    return true;
            return false;
        }));
        const CloudFields fields = read(CloudDocumentReference(calls.first().path.split(u'/'))).fields();
        EXPECT_EQ(fields.value("name").toString(), *c.storedName);
        EXPECT_EQ(fields.value("description").toString(), c.storedInstruction);
    }

    // Full at 50 rules until the listener reports a deletion. Written elsewhere in one commit
    // through the store's client, whose listeners hear of it at once.
    CloudWriteBatch batch;
    // Three of the four cases above stored a rule, and 47 more make 50. The numbers are padded to
    // two digits, rule-00 to rule-46.
    for (int i = 0; i < 47; ++i) {
        const QString id = QStringLiteral("rule-%1").arg(i, 2, 10, QChar(u'0'));
        batch.setMerge(rules().document(id), {{"id", id}, {"name", id}});
    }
    test::awaitCloud(documents.commit(batch));
    ASSERT_TRUE(test::spinUntil([&] { return store->userRules().size() == 50; }));
    EXPECT_FALSE(store->canAdd());
    faults.clearCalls();
    store->add({QStringLiteral("one more"), {}});
    EXPECT_TRUE(faults.calls().isEmpty());
    store->remove(store->userRules().last());
    ASSERT_TRUE(test::spinUntil([&] { return store->canAdd(); }));
}

TEST_P(CheckerCustomRulesStoreTest, DocumentsAreReadSortedAndIdsWithASlashRefused)
{
    markSeeded();
    const CloudTimestamp early(1'600'000'000, 0);
    const CloudTimestamp late(1'700'000'000, 0);
    // This rule and a-late share a time, so their order has to come from the id.
    placeRule(QStringLiteral("b-late"), {{"createdAt", late}, {"enabled", true}});
    placeRule(QStringLiteral("z-early"), {{"createdAt", early}});
    placeRule(QStringLiteral("a-late"), {{"createdAt", late}, {"description", "kept"}});
    placeRule(QStringLiteral("undated"), {});
    // A text where a boolean belongs makes the whole document unreadable; the rule is left out,
    // not taken as switched off.
    placeRule(QStringLiteral("enabled-as-text"), {{"enabled", "yes"}});
    place(rules().document(QStringLiteral("nameless")), {{"id", "nameless"}});
    place(rules().document(QStringLiteral("elsewhere")), {{"id", "moved"}, {"name", "Moved"}});
    // An id that would address the user's settings document through the rule's path.
    place(rules().document(QStringLiteral("sneaky")), {{"id", "../checkerSettings/main"}, {"name", "Sneaky"}});
    place(rules().document(QStringLiteral("slashed")), {{"id", "x/y"}, {"name", "Slashed"}});

    const auto store = makeStore();
    ASSERT_TRUE(test::spinUntil([&] { return !store->userRules().isEmpty(); }));
    // Undated rules come first, ordered by id, then the dated ones by time and, at equal times, by
    // id. The document called elsewhere appears under its id field, moved. Nameless,
    // enabled-as-text, sneaky and slashed are missing.
    EXPECT_EQ(idsOf(store->userRules()), (QStringList{"moved", "undated", "z-early", "a-late", "b-late"}));
    EXPECT_EQ(store->userRules().at(3).instruction, QStringLiteral("kept"));
    EXPECT_EQ(store->userRules().at(1).instruction, QString());

    // The id field names the document the store addresses, whatever the document's own name.
    faults.clearCalls();
    store->remove(store->userRules().first());
    // Any listed rule serves as a template, since just its id is replaced below.
    Mac_CheckerCustomRule sneaky = store->userRules().first();
    for (const char *id : {"../checkerSettings/main", "x/y", "..", ""}) {
        SCOPED_TRACE(id);
        sneaky.id = QString::fromLatin1(id);
        store->save(sneaky, QStringLiteral("alice"));
        store->remove(sneaky);
    }
    // Four ids, each saved and removed, add nothing to the one deletion. That deletion went to
    // moved, not to elsewhere.
    EXPECT_EQ(writesBelow(QStringLiteral("users/")), QStringList{"users/alice/checkerCustomRules/moved"});
}

TEST_P(CheckerCustomRulesStoreTest, PromptLinesJoinNameAndInstruction)
{
    markSeeded();
    const QString long300 = QString(300, u'w');
    const struct {
        const char *name;
        QString ruleName;
        QString instruction;
        bool enabled;
        // In the last case the joined line has 300 + 2 + 300 = 602 characters and is cut as a
        // whole to 282, so what remains comes from the name. 282 is also what a name of 80, the
        // separator and an instruction of 200 add up to.
        QStringList lines;
    } cases[] = {
        {"both", "Slang", "Allow gonna", true, {"Slang: Allow gonna"}},
        {"no instruction", " Slang ", "", true, {"Slang"}},
        {"no name", "", "Allow gonna", true, {"Allow gonna"}},
        {"neither", " ", "\n", true, {}},
        {"disabled", "Slang", "Allow gonna", false, {}},
        {"written elsewhere, too long", long300, long300, true, {(long300 + ": " + long300).left(282)}},
    };
    const auto store = makeStore();
    // The cases overwrite one document, and each sets the same four fields, so nothing is left
    // over from the case before.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Written elsewhere through the store's client, whose listeners hear of it at once.
        test::awaitCloud(documents.setMerge(
            rules().document(QStringLiteral("rule")),
            {{"id", "rule"}, {"name", c.ruleName}, {"description", c.instruction}, {"enabled", c.enabled}}));
        // The wait looks at name and enabled. A new case must differ from its predecessor in one
        // of them, or the wait could pass on the old rule. The name is compared with its blanks:
        // trimming belongs to the prompt line.
        ASSERT_TRUE(test::spinUntil([&] {
            return store->userRules().size() == 1 && store->userRules().first().name == c.ruleName
                && store->userRules().first().enabled == c.enabled;
        }));
        EXPECT_EQ(store->enabledInstructions(), c.lines);
    }
    signOut();
    EXPECT_TRUE(store->enabledInstructions().isEmpty());
    EXPECT_TRUE(store->userRules().isEmpty());
}

TEST_P(CheckerCustomRulesStoreTest, NothingOfOneAccountReachesTheNext)
{
    markSeeded();
    placeRule(QStringLiteral("alice-rule"), {{"enabled", true}});
    int changes = 0;
    const auto store = makeStore(&changes);
    ASSERT_TRUE(test::spinUntil([&] { return store->userRules().size() == 1; }));

    // bob's samples are due; his seeding read is held back, his first answer has not come yet.
    {
        test::ManualClock clock;
        // Set before the sign-in that starts the read. The manual clock holds the answer until it
        // is advanced.
        faults.delayNext(Op::GetDocument, std::chrono::seconds(1));
        changes = 0;
        signIn(QStringLiteral("bob"));
        EXPECT_TRUE(store->userRules().isEmpty());
        EXPECT_TRUE(store->enabledInstructions().isEmpty());
        EXPECT_EQ(changes, 1);

        // The switch to an anonymous account comes while bob's seeding read is on its way.
        signIn(QStringLiteral("anonymous-2"), true);
        // Bob's read finishes now, with another account signed in. Its answer must write samples
        // neither for bob nor for the anonymous account.
        clock.advance(std::chrono::seconds(1));
    }
    // The switch to bob, the switch to the anonymous account and that account's first answer make
    // three. An answer meant for bob would make a fourth.
    ASSERT_TRUE(test::spinUntil([&] { return changes == 3; }));
    test::spinOnce();
    test::spinOnce();
    EXPECT_TRUE(store->userRules().isEmpty());
    EXPECT_EQ(writesBelow(QStringLiteral("users/")), QStringList());
}

TEST_P(CheckerCustomRulesStoreTest, AListenerErrorEmptiesTheList)
{
    markSeeded();
    placeRule(QStringLiteral("rule"), {{"enabled", true}});
    // Must come before the store is made, which adds its listener on its own. The error still has
    // to be announced as one change, although a rule lies in the cloud.
    faults.failNext(Op::AddListener);
    int changes = 0;
    const auto store = makeStore(&changes);
    ASSERT_TRUE(test::spinUntil([&] { return changes == 1; }));
    EXPECT_TRUE(store->userRules().isEmpty());
    EXPECT_TRUE(writesBelow(QStringLiteral("users/")).isEmpty());
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, CheckerCustomRulesStoreTest, ::testing::ValuesIn(test::cloudBackendsOfThisBinary()),
                         test::cloudBackendName);
