/*
 * Checks how a process id and a window class are turned into an application id, and how the
 * installed applications are listed. Each fixture test builds its own tree in a temporary folder,
 * with process folders and desktop files, and hands those paths to the resolver, so the machine's
 * real processes and applications play no part. The tests cover the order in which sources are
 * tried, the noticing of new desktop files and the menu list. The last test reads the default
 * folders from the environment instead.
 */
#include "Quillbox/platform/workspace/ApplicationIdResolver.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace quillbox;

namespace {

// A fake /proc and two application folders, the user's one shadowing the system's.
class ApplicationIdResolverTest : public testing::Test
{
protected:
    QString proc() const { return m_root.path() + QStringLiteral("/proc"); }
    QString userApplications() const { return m_root.path() + QStringLiteral("/home/applications"); }
    QString systemApplications() const { return m_root.path() + QStringLiteral("/usr/applications"); }
    // The order of the folders matters: a desktop file in the user's folder takes the place of one
    // with the same id in the system's.
    ApplicationIdResolver resolver() const
    {
        return ApplicationIdResolver(proc(), {userApplications(), systemApplications()});
    }

    // Creates missing parent folders first. A failed assertion here ends only this helper, not the
    // test that called it, though the test is still marked as failed.
    static void write(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Builds the folder of one process. Empty arguments leave their file out, which is how a test
    // stands for an unreadable executable link or a process outside Flatpak; the folder itself is
    // there either way.
    void process(int pid, const QString &exe, const QByteArray &comm = {}, const QByteArray &flatpakInfo = {})
    {
        const QString folder = proc() + u'/' + QString::number(pid);
        QDir().mkpath(folder + QStringLiteral("/root"));
        if (!exe.isEmpty()) {
            // The target need not exist on the test machine: a symbolic link can be made to any
            // path, and the resolver is tested on the path it names.
            ASSERT_TRUE(QFile::link(exe, folder + QStringLiteral("/exe")));
        }
        if (!comm.isEmpty())
            write(folder + QStringLiteral("/comm"), comm);
        if (!flatpakInfo.isEmpty())
            write(folder + QStringLiteral("/root/.flatpak-info"), flatpakInfo);
    }
    // Puts the entry between a comment and a second group with its own Exec. A parser that read on
    // past the main group would take Exec=other and miss the program.
    void desktopFile(const QString &folder, const QString &name, const QByteArray &entry)
    {
        write(folder + u'/' + name, "# comment\n[Desktop Entry]\n" + entry + "\n[Desktop Action new]\nExec=other\n");
    }

    QTemporaryDir m_root;
};

TEST_F(ApplicationIdResolverTest, FlatpakIdThenDesktopFileThenExecutable)
{
    // Its executable is also called notes, like notes.desktop below, so the expected
    // org.example.Notes shows that the sandbox's id is taken first.
    process(101, QStringLiteral("/app/bin/notes"), {}, "[Application]\nname=org.example.Notes\nruntime=x\n");
    process(102, QStringLiteral("/usr/bin/gedit"));
    process(103, QStringLiteral("/opt/browser/browser"));
    process(104, QStringLiteral("/usr/local/bin/mytool"));
    // No executable link, only the short name with the line break the kernel ends it with; the id
    // must come out as htop without it.
    process(105, {}, "htop\n");
    process(106, QStringLiteral("/usr/bin/python3"));
    process(107, QStringLiteral("/usr/bin/kate"));
    // Linux adds this suffix to the link when the running file was removed or replaced. It has to
    // be cut off before gedit can match.
    process(108, QStringLiteral("/usr/bin/gedit (deleted)"));
    process(109, QStringLiteral("/usr/bin/vim"));
    process(110, QStringLiteral("/usr/bin/linkapp"));

    desktopFile(systemApplications(), QStringLiteral("notes.desktop"), "Type=Application\nExec=notes");
    desktopFile(systemApplications(), QStringLiteral("org.gnome.gedit.desktop"),
                "Type=Application\nName=Text Editor\nExec=gedit %U");
    desktopFile(systemApplications(), QStringLiteral("browser.desktop"),
                "Type=Application\nExec=/opt/browser/browser %U");
    // Shares its executable with browser.desktop, and the user's folder comes first. With the
    // window class mail_app this entry is chosen; with Navigator, which matches no entry, the one
    // without an extra --app argument wins.
    desktopFile(userApplications(), QStringLiteral("browser-mail-app.desktop"),
                "Type=Application\nExec=/opt/browser/browser --app=mail\nStartupWMClass=mail_app");
    desktopFile(systemApplications(), QStringLiteral("meld.desktop"), "Type=Application\nExec=meld");
    // The subfolder becomes part of the id, joined by a hyphen: kde4/kate.desktop gives kde4-kate.
    // The quotes around the program have to go before it is compared with the executable.
    desktopFile(systemApplications(), QStringLiteral("kde4/kate.desktop"),
                "Type=Application\nExec=\"/usr/bin/kate\" -b %U");
    desktopFile(systemApplications(), QStringLiteral("org.vim.Vim.desktop"), "Type=Application\nExec=vim");
    // A hidden entry masks the system's file of the same id instead of letting it through, so the
    // answer falls back to the executable's name, vim.
    desktopFile(userApplications(), QStringLiteral("org.vim.Vim.desktop"), "Type=Application\nHidden=true");
    desktopFile(systemApplications(), QStringLiteral("linkapp.desktop"), "Type=Link\nExec=linkapp");

    struct Case {
        const char *name;
        ApplicationIdResolver::Application application;
        std::optional<QString> id;
    };
    const Case cases[] = {
        {"a Flatpak app by its sandbox's id, before a matching desktop file", {101, {}}, "org.example.Notes"},
        {"a desktop-file app by its executable", {102, {}}, "org.gnome.gedit"},
        {"a desktop-file app by its window class, before its executable's file", {103, "mail_app"}, "browser-mail-app"},
        {"the executable's desktop file when the window class names none", {103, "Navigator"}, "browser"},
        {"a bare executable", {104, {}}, "mytool"},
        {"the short name when the executable link cannot be read", {105, {}}, "htop"},
        {"a window class equal to a desktop id in other letter case", {106, "Meld"}, "meld"},
        {"a desktop file in a subfolder, quoted Exec", {107, {}}, "kde4-kate"},
        {"a program replaced on disk while it runs", {108, {}}, "org.gnome.gedit"},
        {"a desktop file hidden by the user's folder", {109, {}}, "vim"},
        {"a link entry is no application", {110, {}}, "linkapp"},
        {"a process that is gone", {111, {}}, std::nullopt},
        {"no process", {0, {}}, std::nullopt},
    };
    // One resolver answers all the cases, so what it remembers from one question must not change
    // the next.
    ApplicationIdResolver resolve = resolver();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolve.applicationId(c.application), c.id);
    }
}

TEST_F(ApplicationIdResolverTest, AnApplicationInstalledWhileRunningIsFound)
{
    process(201, QStringLiteral("/usr/bin/newapp"));
    // The folder exists before the first question, so only its content and its time change later.
    QDir().mkpath(systemApplications());
    ApplicationIdResolver resolve = resolver();
    // No desktop file names the program yet, so the executable's name is the answer. The same
    // resolver is asked again below and must not hold on to it.
    EXPECT_EQ(resolve.applicationId({201, {}}), QStringLiteral("newapp"));

    desktopFile(systemApplications(), QStringLiteral("org.example.NewApp.desktop"), "Type=Application\nExec=newapp");
    // File times can be coarser than this test is fast: move the folder's time on explicitly.
    const struct timespec later[2] = {{0, UTIME_OMIT}, {QDateTime::currentSecsSinceEpoch() + 60, 0}};
    // The access time is left alone; the modification time goes 60 seconds ahead, clearly
    // different from the one seen at the first question.
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(systemApplications()).constData(), later, 0), 0);
    EXPECT_EQ(resolve.applicationId({201, {}}), QStringLiteral("org.example.NewApp"));
}

TEST_F(ApplicationIdResolverTest, TheInstalledApplicationsAreTheMenuEntriesByName)
{
    // The default locale decides which translated name is read: with German, Name[de]=Post is used
    // instead of Mail.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    desktopFile(systemApplications(), QStringLiteral("org.example.Zeta.desktop"),
                "Type=Application\nName=zeta\nIcon=/opt/zeta/zeta.png\nExec=zeta");
    desktopFile(systemApplications(), QStringLiteral("org.example.Mail.desktop"),
                "Type=Application\nName=Mail\nName[de]=Post\nIcon=mail-client\nExec=mail");
    desktopFile(systemApplications(), QStringLiteral("org.example.Helper.desktop"),
                "Type=Application\nName=Helper\nNoDisplay=true\nExec=helper");
    desktopFile(userApplications(), QStringLiteral("org.example.Alpha.desktop"), "Type=Application\nName=Alpha");
    desktopFile(systemApplications(), QStringLiteral("unnamed.desktop"), "Type=Application\nExec=unnamed");
    ApplicationIdResolver resolve = resolver();
    // Sorted by the shown name and not by the id, or org.example.Zeta would stand before unnamed.
    // An entry without a name shows its id, one without Exec is still listed, and NoDisplay keeps
    // the helper out.
    const QList<ApplicationIdResolver::InstalledApplication> expected{
        {"org.example.Alpha", "Alpha", {}},
        {"org.example.Mail", "Post", "mail-client"},
        {"unnamed", "unnamed", {}},
        {"org.example.Zeta", "zeta", "/opt/zeta/zeta.png"},
    };
    EXPECT_EQ(resolve.installedApplications(), expected);
    // An entry kept off menus still names an application a rule lists.
    EXPECT_EQ(resolve.installedApplication(QStringLiteral("org.example.Helper"))->name, QStringLiteral("Helper"));
    EXPECT_EQ(resolve.installedApplication(QStringLiteral("org.example.Gone")), std::nullopt);
    // The default locale belongs to the whole process and would otherwise stay German for the
    // tests that run after this one.
    QLocale::setDefault(QLocale::c());
}

TEST(ApplicationIdResolverFolders, FollowTheXdgDataVariables)
{
    const QByteArray home = qgetenv("XDG_DATA_HOME");
    const QByteArray dirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", "/home/u/.local/share");
    qputenv("XDG_DATA_DIRS", "/var/lib/flatpak/exports/share/:/usr/share");
    // The user's folder comes first, then the listed ones in their order. The slash at the end of
    // the first entry must not be doubled when the applications folder is added.
    EXPECT_EQ(ApplicationIdResolver::defaultApplicationFolders(),
              (QStringList{"/home/u/.local/share/applications", "/var/lib/flatpak/exports/share/applications",
                           "/usr/share/applications"}));
    // Without the variable, the standard's defaults apply: /usr/local/share before /usr/share.
    qunsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(
        ApplicationIdResolver::defaultApplicationFolders(),
        (QStringList{"/home/u/.local/share/applications", "/usr/local/share/applications", "/usr/share/applications"}));
    qputenv("XDG_DATA_HOME", home);
    if (!dirs.isEmpty())
        qputenv("XDG_DATA_DIRS", dirs);
}

} // namespace
