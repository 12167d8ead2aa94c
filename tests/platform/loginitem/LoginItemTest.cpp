/*
 * Checks the switch that starts the program at login by writing, reading and removing a desktop
 * entry in the user's autostart folder. The entry is derived from the installed desktop entry,
 * with the program's own path as its command. Files are written below the test environment's root,
 * and the state is read back from the entry's text, so entries changed by other programs are
 * covered as well.
 */
#include "Quillbox/platform/loginitem/LoginItem.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

QString readFile(const QString &path)
{
    QFile file(path);
    // A missing file reads as empty text, so a check that something is absent needs another one to
    // show that the file exists.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeFile(const QString &path, const QByteArray &text)
{
    // The autostart folder may not exist yet, and opening a file does not create its folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

class LoginItemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The autostart path is the same for all these tests, so an entry left by an earlier one
        // must go first.
        QFile::remove(LoginItem::autostartPath());
        // Holds three things the autostart entry must not take over: the %u placeholder, the
        // MimeType line and the second group.
        writeFile(source,
                  "[Desktop Entry]\nType=Application\nName=Quillbox\nComment=Translate\n"
                  "Exec=quillbox %u\nMimeType=x-scheme-handler/quillbox;\n"
                  "[Desktop Action Other]\nName=Other\nExec=other\n");
    }

    const QString source = test::TestEnvironment::root() + QStringLiteral("/share/quillbox.desktop");
    // Declared after source, which it reads. The space in the path makes quoting necessary.
    LoginItem item{{.sourceEntry = source, .program = QStringLiteral("/opt/Quill box/bin/quillbox")}};
};

TEST_F(LoginItemTest, TheEntryLivesInTheUsersAutostartFolder)
{
    EXPECT_EQ(LoginItem::autostartPath(),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                  + QStringLiteral("/autostart/quillbox.desktop"));
    EXPECT_TRUE(LoginItem::autostartPath().startsWith(test::TestEnvironment::root()));
}

TEST_F(LoginItemTest, SwitchingOnWritesTheProgramsOwnEntryAndOffRemovesIt)
{
    EXPECT_FALSE(item.isEnabled());

    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_TRUE(item.isEnabled());
    // Type, Name and Comment are carried over in their order; the command is replaced by the
    // quoted path.
    EXPECT_EQ(readFile(LoginItem::autostartPath()),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Quillbox\nComment=Translate\n"
                             "Exec=\"/opt/Quill box/bin/quillbox\"\n"));
    // Writing again replaces the entry instead of adding to it.
    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_EQ(readFile(LoginItem::autostartPath()).count(QStringLiteral("Exec=")), 1);

    ASSERT_TRUE(item.setEnabled(false));
    EXPECT_FALSE(item.isEnabled());
    EXPECT_FALSE(QFile::exists(LoginItem::autostartPath()));
    EXPECT_TRUE(item.setEnabled(false)) << "switching off what is off succeeds";
}

TEST_F(LoginItemTest, AnEntryThatHidesOrDisablesItselfIsOff)
{
    struct Case {
        const char *name;
        QByteArray entry;
        bool enabled;
    };
    // Only keys in the [Desktop Entry] group count, and an entry with neither key is on.
    const Case cases[] = {
        {"plain", "[Desktop Entry]\nType=Application\nExec=quillbox\n", true},
        {"hidden", "[Desktop Entry]\nType=Application\nHidden=true\nExec=quillbox\n", false},
        {"disabled for GNOME", "[Desktop Entry]\nExec=quillbox\nX-GNOME-Autostart-enabled=false\n", false},
        {"explicitly enabled", "[Desktop Entry]\nHidden=false\nX-GNOME-Autostart-enabled=true\n", true},
        {"hidden only in another group", "[Desktop Entry]\nExec=quillbox\n[Desktop Action A]\nHidden=true\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(LoginItem::autostartPath(), c.entry);
        EXPECT_EQ(item.isEnabled(), c.enabled);
    }
}

TEST_F(LoginItemTest, SwitchingOnAHiddenEntryMakesItAVisibleOne)
{
    writeFile(LoginItem::autostartPath(), "[Desktop Entry]\nType=Application\nHidden=true\nExec=old\n");
    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_TRUE(item.isEnabled());
    // An entry with Hidden=false would also be enabled, so the text is searched to show that the
    // key itself is gone.
    EXPECT_FALSE(readFile(LoginItem::autostartPath()).contains(QStringLiteral("Hidden")));
}

TEST_F(LoginItemTest, TheProgramPathIsQuotedAsTheEntryFormatAsks)
{
    const LoginItem odd({.sourceEntry = source, .program = QStringLiteral("/tmp/a\"b$c`d\\e%f")});
    ASSERT_TRUE(odd.setEnabled(true));
    // Quoting puts a backslash before the quote, dollar, backtick and backslash, and the entry's
    // string escaping then doubles each backslash. So a quote ends up behind two backslashes, the
    // single backslash becomes four, and the percent sign is doubled so as not to start a
    // placeholder.
    EXPECT_TRUE(readFile(LoginItem::autostartPath())
                    .contains(QStringLiteral("Exec=\"/tmp/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e%%f\"\n")));
}

TEST_F(LoginItemTest, WithoutADesktopEntryAMinimalOneIsWritten)
{
    const LoginItem bare({.sourceEntry = test::TestEnvironment::root() + QStringLiteral("/missing.desktop"),
                          .program = QStringLiteral("/usr/bin/quillbox")});
    ASSERT_TRUE(bare.setEnabled(true));
    const QString entry = readFile(LoginItem::autostartPath());
    // The value of Name is left open; only the lines around it are fixed.
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\nType=Application\nName=")));
    EXPECT_TRUE(entry.endsWith(QStringLiteral("Exec=\"/usr/bin/quillbox\"\n")));
    EXPECT_TRUE(bare.isEnabled());
}

TEST_F(LoginItemTest, AnUnwritableFolderIsReportedAndLeavesItOff)
{
    // A plain file stands where the folder should be, so creating the entry fails even for a user
    // whom permissions would not stop.
    const QString blocked = test::TestEnvironment::root() + QStringLiteral("/blocked");
    writeFile(blocked, "a file where the folder should be");
    const LoginItem stuck({.autostartEntry = blocked + QStringLiteral("/quillbox.desktop"), .sourceEntry = source});
    EXPECT_FALSE(stuck.setEnabled(true));
    EXPECT_FALSE(stuck.isEnabled());
}

} // namespace
} // namespace quillbox
