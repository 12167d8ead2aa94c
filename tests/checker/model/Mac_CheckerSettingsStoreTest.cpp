/*
 * Runs the settings store against the cloud backends this binary offers and checks that an enabled
 * flag, an app mode and a set of bundle ids agree between the local defaults, the store's getters
 * and one cloud document per account. A test seeds the defaults or the document before it makes a
 * store, because the store starts from what it finds there. It then spins the event loop until the
 * listener's answer has arrived and compares whole Values objects. The fixture starts out signed
 * in as alice, so tests of purely local behaviour sign out first. Calls pass through the fault
 * layer, which counts them and can make one fail.
 */
#include "CheckerStoreFixture.h"

#include "Quillbox/checker/model/Mac_CheckerSettingsStore.h"
#include "Quillbox/platform/defaults/UserDefaults.h"

using namespace quillbox;

namespace {

// The keys come from the store's own constants, so seeding and reading back use the same names as
// the store even after a rename.
const QString enabledKey = QString::fromLatin1(Mac_CheckerSettingsStore::enabledKey);
const QString modeKey = QString::fromLatin1(Mac_CheckerSettingsStore::modeKey);
const QString appsKey = QString::fromLatin1(Mac_CheckerSettingsStore::selectedAppsKey);

// The initializers are also the expected state of a store with nothing stored: Values{} stands for
// on, blocklist, nothing selected. Changing one changes what several tests expect.
struct Values {
    bool isEnabled = true;
    Mac_CheckerAppMode appMode = Mac_CheckerAppMode::blocklist;
    QSet<QString> selected;
    bool operator==(const Values &) const = default;
};

Values valuesOf(const Mac_CheckerSettingsStore &store)
{
    return {store.isEnabled(), store.appMode(), store.selectedBundleIDs()};
}

class CheckerSettingsStoreTest : public test::CheckerStoreFixture
{
protected:
    // The default member initializers bind both domains before this body runs. Clearing the keys
    // here, before a store exists, keeps values left in the process-wide standard defaults out of
    // the test.
    CheckerSettingsStoreTest()
    {
        for (UserDefaults *domain : {&defaults, &second}) {
            for (const QString &key : {enabledKey, modeKey, appsKey})
                domain->remove(key);
        }
    }
    // Stores are locals of the test body, so they are destroyed before the domains they refer to
    // are reset.
    ~CheckerSettingsStoreTest() override { UserDefaults::resetForTesting(); }

    // The counter is connected only after construction, so a signal emitted inside the constructor
    // would not be counted. The lambda keeps the raw pointer, so the counter must outlive the
    // store; tests declare it first.
    std::unique_ptr<Mac_CheckerSettingsStore> makeStore(UserDefaults &domain, int *changes = nullptr)
    {
        auto store = std::make_unique<Mac_CheckerSettingsStore>(auth, faults, domain);
        if (changes)
            QObject::connect(store.get(), &Mac_CheckerSettingsStore::changed, [changes] { ++*changes; });
        return store;
    }
    static CloudDocumentReference settings(const QString &uid = QStringLiteral("alice"))
    {
        return Mac_CheckerSettingsStore::settingsDocument(uid);
    }
    static CloudFields fieldsOf(const Values &values)
    {
        QStringList ids(values.selected.begin(), values.selected.end());
        // A QSet has no defined iteration order; sorting gives equal sets equal documents.
        ids.sort();
        return {{"isEnabled", values.isEnabled},
                {"appMode", checkerAppModeRawValue(values.appMode)},
                {"selectedBundleIDs", CloudValue::stringList(ids)}};
    }
    Values cloudValues(const QString &uid = QStringLiteral("alice"))
    {
        const CloudFields fields = read(settings(uid)).fields();
        QSet<QString> ids;
        // A named local keeps the value alive for the whole loop, which a temporary inside the
        // range expression is not guaranteed before C++23.
        const CloudValue stored = fields.value("selectedBundleIDs");
        for (const CloudValue &id : stored.toArray())
            ids.insert(id.toString());
        // The mode is dereferenced unchecked, so call this only when the document exists and holds
        // a valid raw mode. The test that stores "sideways" compares the local values instead.
        return {fields.value("isEnabled").toBool(), *checkerAppModeFromRawValue(fields.value("appMode").toString()),
                ids};
    }
    // Reads the domain directly, past the store, to show what was really saved. The fallbacks
    // match the store's: a missing flag is on, and whatever is not exactly "allowlist" is
    // blocklist.
    static Values localValues(const UserDefaults &domain)
    {
        const QStringList ids = domain.stringList(appsKey);
        return {domain.boolValue(enabledKey, true),
                domain.stringValue(modeKey) == QLatin1String("allowlist") ? Mac_CheckerAppMode::allowlist
                                                                          : Mac_CheckerAppMode::blocklist,
                QSet<QString>(ids.begin(), ids.end())};
    }

    UserDefaults &defaults = UserDefaults::standard();
    UserDefaults &second = UserDefaults::suite(QStringLiteral("second-device"));
};

// Differs from Values{} in all three fields, so a store that merely kept its defaults cannot pass
// for one that took these.
const Values aliceValues{false, Mac_CheckerAppMode::allowlist, {"org.gnome.gedit"}};

TEST(CheckerAppModeTest, OnlyTheExactRawValuesMakeAMode)
{
    const struct {
        const char *raw;
        std::optional<Mac_CheckerAppMode> mode;
    } cases[] = {
        {"blocklist", Mac_CheckerAppMode::blocklist},
        {"allowlist", Mac_CheckerAppMode::allowlist},
        {"Allowlist", std::nullopt},
        {"ALLOWLIST", std::nullopt},
        {" blocklist", std::nullopt},
        {"", std::nullopt},
    };
    // Case and surrounding spaces count, and only the two valid strings are also converted back.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(checkerAppModeFromRawValue(QString::fromLatin1(c.raw)), c.mode);
        if (c.mode) {
            EXPECT_EQ(checkerAppModeRawValue(*c.mode), QString::fromLatin1(c.raw));
        }
    }
}

TEST_P(CheckerSettingsStoreTest, LocalValuesReadWithTheirFallbacks)
{
    // Signed out, no cloud document can replace the values under test.
    signOut();
    struct Case {
        const char *name;
        std::function<void(UserDefaults &)> write;
        Values read;
    };
    const Case cases[] = {
        {"nothing stored", [](UserDefaults &) {}, Values{}},
        {"allowlist", [](UserDefaults &d) { d.setValue(modeKey, "allowlist"); },
         Values{true, Mac_CheckerAppMode::allowlist, {}}},
        {"allowlist in capitals reads as blocklist", [](UserDefaults &d) { d.setValue(modeKey, "ALLOWLIST"); },
         Values{}},
        {"an unknown mode reads as blocklist", [](UserDefaults &d) { d.setValue(modeKey, "sideways"); }, Values{}},
        {"an enabled flag that is no Boolean reads as on", [](UserDefaults &d) { d.setValue(enabledKey, "maybe"); },
         Values{}},
        {"off, with duplicate ids collapsed",
         [](UserDefaults &d) {
             // The list a, b, a holds three strings but is read as a set of two.
             d.setValue(enabledKey, false);
             d.setValue(appsKey, QStringList{"a", "b", "a"});
         },
         Values{false, Mac_CheckerAppMode::blocklist, {"a", "b"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty keys and a new store; otherwise the mode written by one case
        // would still be there for the next.
        for (const QString &key : {enabledKey, modeKey, appsKey})
            defaults.remove(key);
        c.write(defaults);
        EXPECT_EQ(valuesOf(*makeStore(defaults)), c.read);
    }
}

// Off refuses everything, even an app on the allowlist. When on, a blocklist refuses only selected
// apps and an allowlist admits only selected ones. No app counts as not selected, so the blocklist
// lets it pass and the allowlist does not.
TEST_P(CheckerSettingsStoreTest, IsAllowedFollowsTheModeAndTheSelection)
{
    signOut();
    const auto store = makeStore(defaults);
    struct Case {
        const char *name;
        Values settings;
        std::optional<QString> app;
        bool allowed;
    };
    const Values blocking{true, Mac_CheckerAppMode::blocklist, {"org.gnome.gedit"}};
    const Values allowing{true, Mac_CheckerAppMode::allowlist, {"org.gnome.gedit"}};
    const Case cases[] = {
        {"first launch, any app", Values{}, "org.gnome.gedit", true},
        {"first launch, no app", Values{}, std::nullopt, true},
        {"blocklist, a selected app", blocking, "org.gnome.gedit", false},
        {"blocklist, another app", blocking, "kate", true},
        {"blocklist, no app", blocking, std::nullopt, true},
        {"allowlist, a selected app", allowing, "org.gnome.gedit", true},
        {"allowlist, another app", allowing, "kate", false},
        {"allowlist, no app", allowing, std::nullopt, false},
        {"empty allowlist", Values{true, Mac_CheckerAppMode::allowlist, {}}, "kate", false},
        {"off, blocklist", Values{false, Mac_CheckerAppMode::blocklist, {}}, "kate", false},
        {"off, allowlist", Values{false, Mac_CheckerAppMode::allowlist, {"kate"}}, "kate", false},
        {"off, no app", Values{false, Mac_CheckerAppMode::blocklist, {}}, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One store serves all the cases, so all three values are set each time and nothing
        // carries over.
        store->setIsEnabled(c.settings.isEnabled);
        store->setAppMode(c.settings.appMode);
        store->setSelectedBundleIDs(c.settings.selected);
        EXPECT_EQ(store->isAllowed(c.app), c.allowed);
    }
}

TEST_P(CheckerSettingsStoreTest, SignedOutChangesStayLocalAndEveryAssignmentNotifies)
{
    signOut();
    int changes = 0;
    const auto store = makeStore(defaults, &changes);
    store->setSelectedBundleIDs({"kate"});
    // The id is already selected, so the set stays {"kate"}, yet this still notifies: three
    // assignments make three signals.
    store->addBundleID(QStringLiteral("kate"));
    store->setAppMode(Mac_CheckerAppMode::allowlist);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(localValues(defaults), (Values{true, Mac_CheckerAppMode::allowlist, {"kate"}}));
    // While signed out, not even a read or a listener may reach the cloud.
    EXPECT_TRUE(faults.calls().isEmpty());
}

TEST_P(CheckerSettingsStoreTest, AChangeReachesASecondStoreThroughTheCloud)
{
    // With a document in place, the first answer brings values instead of making a store upload
    // its local ones.
    place(settings(), fieldsOf(Values{}));
    int firstChanges = 0;
    int secondChanges = 0;
    const auto first = makeStore(defaults, &firstChanges);
    const auto other = makeStore(second, &secondChanges);
    // Both first answers must be in before the edits; one still on its way could arrive in between
    // and blur which change is being observed.
    ASSERT_TRUE(test::spinUntil([&] { return firstChanges == 1 && secondChanges == 1; }));

    first->setIsEnabled(false);
    first->setAppMode(Mac_CheckerAppMode::allowlist);
    first->addBundleID(QStringLiteral("org.gnome.gedit"));
    // The three edits are separate changes, so the second store may pass through mixed states;
    // only the final one is awaited.
    ASSERT_TRUE(test::spinUntil([&] { return valuesOf(*other) == aliceValues; }));
    EXPECT_EQ(localValues(second), aliceValues);
    EXPECT_EQ(cloudValues(), aliceValues);
    EXPECT_TRUE(other->isSignedIn());
}

TEST_P(CheckerSettingsStoreTest, TheDocumentWinsFieldByFieldAndNotifiesOnce)
{
    // Only isEnabled is usable in the document below. The mode is unknown and the list holds the
    // number 7, which rejects the whole list rather than leaving {"gedit"}, so allowlist and
    // {"kate"} stay from the local values.
    defaults.setValue(modeKey, "allowlist");
    defaults.setValue(appsKey, QStringList{"kate"});
    place(settings(),
          {{"isEnabled", false}, {"appMode", "sideways"}, {"selectedBundleIDs", CloudValue::Array{"gedit", 7}}});
    int changes = 0;
    const auto store = makeStore(defaults, &changes);
    ASSERT_TRUE(test::spinUntil([&] { return changes > 0; }));
    // One more turn of the loop gives a second notification the chance to show up before the count
    // is checked.
    test::spinOnce();
    EXPECT_EQ(changes, 1);
    const Values expected{false, Mac_CheckerAppMode::allowlist, {"kate"}};
    EXPECT_EQ(valuesOf(*store), expected);
    EXPECT_EQ(localValues(defaults), expected);
    // Taking the document's values writes nothing back.
    EXPECT_TRUE(writesBelow(QStringLiteral("users/alice")).isEmpty());
}

TEST_P(CheckerSettingsStoreTest, AMissingDocumentGetsTheLocalValues)
{
    // Together these three equal aliceValues, which the new document must then hold.
    defaults.setValue(enabledKey, false);
    defaults.setValue(modeKey, "allowlist");
    defaults.setValue(appsKey, QStringList{"org.gnome.gedit"});
    const auto store = makeStore(defaults);
    ASSERT_TRUE(test::spinUntil([&] { return read(settings()).exists(); }));
    EXPECT_EQ(cloudValues(), aliceValues);
}

TEST_P(CheckerSettingsStoreTest, AListenerErrorWritesNothingOverTheCloudsValues)
{
    place(settings(), fieldsOf(Values{}));
    defaults.setValue(enabledKey, false);
    // Must be armed before the store is made, because a signed-in store adds its listener without
    // further prompting. A failed listener says nothing about whether the document exists, so it
    // must not be treated like a missing one, which would upload the local "off" over the cloud's
    // "on".
    faults.failNext(Op::AddListener);
    int changes = 0;
    const auto store = makeStore(defaults, &changes);
    test::spinOnce();
    test::spinOnce();
    EXPECT_EQ(faults.callCount(Op::SetMergeWithoutWaiting), 0);
    EXPECT_EQ(cloudValues(), Values{});
    // The local value stays in force after the error.
    EXPECT_FALSE(store->isEnabled());
    EXPECT_EQ(changes, 0);
}

TEST_P(CheckerSettingsStoreTest, NothingOfOneAccountReachesTheNext)
{
    place(settings(), fieldsOf(aliceValues));
    place(Mac_CheckerSettingsStore::settingsDocument(QStringLiteral("carol")),
          fieldsOf(Values{true, Mac_CheckerAppMode::blocklist, {"kate"}}));
    // Declared before the store because the lambda appends to it. The values are recorded at each
    // signal, not just counted, so that a state shown only briefly is caught too.
    QList<Values> seen;
    auto store = std::make_unique<Mac_CheckerSettingsStore>(auth, faults, defaults);
    QObject::connect(store.get(), &Mac_CheckerSettingsStore::changed, [&] { seen.append(valuesOf(*store)); });
    ASSERT_TRUE(test::spinUntil([&] { return valuesOf(*store) == aliceValues; }));

    // To an account without a document: the values in force are not alice's, nor is bob's first document.
    signIn(QStringLiteral("bob"));
    // Read straight after the switch, without waiting for an answer: alice's values must already
    // be gone from the store and from the defaults.
    EXPECT_EQ(valuesOf(*store), Values{});
    EXPECT_EQ(localValues(defaults), Values{});
    // Alice's settings are off and would refuse this app; the defaults allow it.
    EXPECT_TRUE(store->isAllowed(QStringLiteral("org.gnome.gedit")));
    ASSERT_TRUE(test::spinUntil([&] { return read(settings(QStringLiteral("bob"))).exists(); }));
    EXPECT_EQ(cloudValues(QStringLiteral("bob")), Values{});

    // Sign-out: the listener goes, nothing of bob's stays.
    store->addBundleID(QStringLiteral("bob.app"));
    // Drops what was recorded so far, so that the size checked below counts the sign-out alone.
    seen.clear();
    signOut();
    EXPECT_FALSE(store->isSignedIn());
    EXPECT_EQ(valuesOf(*store), Values{});
    EXPECT_EQ(seen.size(), 1);

    // An account switched to while the first answer for another is on its way.
    signIn(QStringLiteral("alice"));
    // No spinning between the two sign-ins, so alice's answer may still arrive once carol is the
    // current account, and must then be ignored.
    signIn(QStringLiteral("carol"));
    // Among the documents here only carol's selects "kate", so its presence shows that her answer
    // has been taken.
    ASSERT_TRUE(test::spinUntil([&] { return store->selectedBundleIDs().contains(QStringLiteral("kate")); }));
    test::spinOnce();
    for (const Values &values : seen)
        EXPECT_NE(values, aliceValues);
    EXPECT_EQ(cloudValues(QStringLiteral("carol")), (Values{true, Mac_CheckerAppMode::blocklist, {"kate"}}));
    // Neither the defaults left by the sign-out nor alice's values may be uploaded to an account
    // that already has a document.
    EXPECT_TRUE(writesBelow(QStringLiteral("users/carol")).isEmpty());
    EXPECT_EQ(writesBelow(QStringLiteral("users/alice")), QStringList());
}

} // namespace

// Repeats each TEST_P once per backend, with the backend's name in the test name. The plain TEST
// on raw values needs no backend and runs once.
INSTANTIATE_TEST_SUITE_P(Backends, CheckerSettingsStoreTest, ::testing::ValuesIn(test::cloudBackendsOfThisBinary()),
                         test::cloudBackendName);
