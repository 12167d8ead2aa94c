/*
 * Exercises the two settings stores, the standard one and the app group's, which are shared
 * instances backed by separate files. Values are written through one instance, the instances are
 * reset, and the reads are repeated on a fresh one to prove that types survive the file. The other
 * tests look at change signals, file names and file permissions. They find the files below
 * XDG_CONFIG_HOME, so that variable has to be set for the run.
 */
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "support/FileMode.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

struct Defaults : testing::Test {
    // The stores are shared by the whole process, so each test resets them to make the next one
    // open its files anew.
    void TearDown() override { UserDefaults::resetForTesting(); }
};

} // namespace

TEST_F(Defaults, TypedReadsSurviveAReopenAndFallBackOnWrongTypes)
{
    UserDefaults &standard = UserDefaults::standard();
    standard.setValue(QStringLiteral("saveAfterSearch"), true);
    standard.setValue(QStringLiteral("macGlobalHotkey"), QStringLiteral("17:2560"));
    standard.setValue(QStringLiteral("count"), 42);
    standard.setValue(QStringLiteral("ratio"), 2.5);
    // Lists of one element and elements with a comma are the awkward cases in a text format that
    // separates items by commas: the first can be taken for plain text, the second for two items.
    standard.setValue(QStringLiteral("one"), QStringList{QStringLiteral("only")});
    standard.setValue(QStringLiteral("ids"), QStringList{QStringLiteral("a"), QStringLiteral("b, c")});
    // Makes the reads below come from the file and not from values still in memory. The reference
    // above must not be used from here on, so the store is fetched again.
    UserDefaults::resetForTesting();

    const UserDefaults &reopened = UserDefaults::standard();
    struct Case {
        const char *name;
        // Each check is kept as a function and called in the loop, so a failure is reported under
        // its case name.
        std::function<bool()> holds;
    };
    const Case cases[] = {
        {"bool", [&] { return reopened.boolValue(QStringLiteral("saveAfterSearch")); }},
        {"missing bool falls back", [&] { return reopened.boolValue(QStringLiteral("absent"), true); }},
        {"text", [&] { return reopened.stringValue(QStringLiteral("macGlobalHotkey")) == QLatin1String("17:2560"); }},
        {"missing text is nothing", [&] { return !reopened.string(QStringLiteral("absent")).has_value(); }},
        {"integer", [&] { return reopened.integerValue(QStringLiteral("count")) == 42; }},
        {"text that is no integer falls back",
         [&] { return reopened.integerValue(QStringLiteral("macGlobalHotkey"), -1) == -1; }},
        {"double", [&] { return reopened.doubleValue(QStringLiteral("ratio")) == 2.5; }},
        {"text that is no bool falls back",
         [&] { return reopened.boolValue(QStringLiteral("macGlobalHotkey"), true); }},
        {"one-element list", [&] { return reopened.stringList(QStringLiteral("one")) == QStringList{"only"}; }},
        {"list with a comma",
         [&] {
             return reopened.stringList(QStringLiteral("ids")) == QStringList{"a", "b, c"};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.holds());
    }
}

TEST_F(Defaults, SuiteAndStandardAreSeparateFilesAndChangesAreSignalled)
{
    UserDefaults &standard = UserDefaults::standard();
    UserDefaults &suite = UserDefaults::appGroupDefaults();
    EXPECT_NE(standard.fileName(), suite.fileName());
    EXPECT_TRUE(suite.fileName().endsWith(QStringLiteral("/quillbox/group.com.halvorenco.Brindlex.ini")));
    EXPECT_TRUE(suite.fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));

    // Connected before the writes, since a spy records just what is emitted after its creation.
    QSignalSpy changed(&suite, &UserDefaults::changed);
    suite.setValue(QStringLiteral("session.lastActiveUid"), QStringLiteral("U1"));
    suite.remove(QStringLiteral("session.lastActiveUid"));
    suite.remove(QStringLiteral("never.set"));
    // One signal for setting the key and one for removing it. Removing a key that was not there
    // changes nothing and emits nothing.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("session.lastActiveUid"));
    EXPECT_FALSE(standard.contains(QStringLiteral("session.lastActiveUid")));
    EXPECT_TRUE(QFile::exists(suite.fileName()));
}

TEST_F(Defaults, OnlyTheirUserMayReadTheFilesAndTheirFolder)
{
    // An older version left the group file readable by everyone.
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillbox");
    QDir().mkpath(folder);
    // Qt keeps permissions in hex digits for owner, user, group and others, so 0x7755 is mode 755
    // and the 0x6644 below is 644.
    QFile::setPermissions(folder, QFile::Permissions(0x7755));
    QFile older(folder + QStringLiteral("/group.com.halvorenco.Brindlex.ini"));
    // Opening for writing alone truncates, so entries left by an earlier test are gone. The file
    // has to be ready before the stores are first used below, because it stands for one found on
    // disk.
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("[General]\nkept=yes\n");
    older.close();
    ASSERT_TRUE(older.setPermissions(QFile::Permissions(0x6644)));

    UserDefaults::standard().setValue(QStringLiteral("analyticsId"), QStringLiteral("A1"));
    UserDefaults::appGroupDefaults().setValue(QStringLiteral("session.lastActiveUid"), QStringLiteral("U1"));

    for (const QString &path : {UserDefaults::standard().fileName(), UserDefaults::appGroupDefaults().fileName()}) {
        SCOPED_TRACE(path.toStdString());
        // These are octal modes: 0600 lets just the owner read and write the file, and 0700 keeps
        // others out of the folder.
        EXPECT_EQ(test::fileMode(path), 0600u);
    }
    EXPECT_EQ(test::fileMode(folder), 0700u);
    // Tightening the permissions must not cost the user their settings: the entry written by hand
    // is still readable after the store has written its own.
    EXPECT_EQ(UserDefaults::appGroupDefaults().stringValue(QStringLiteral("kept")), QStringLiteral("yes"));
}
