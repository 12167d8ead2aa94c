#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillbox {

// The id an application is known by in the checker's application rules: its Flatpak id, else the
// id of its desktop file (found by window class, then by executable), else its executable's name.
// Reads /proc/<pid>/ and the desktop files of the XDG data folders; never runs anything.
// GUI thread only.
class ApplicationIdResolver
{
public:
    struct Application {
        qint64 pid = 0;
        // The class part of the window's WM_CLASS; empty when unknown.
        QString windowClass;
    };

    // A desktop entry a user can start, as the application chooser lists it.
    struct InstalledApplication {
        // The desktop file's id, which is also its application id.
        QString id;
        // Its Name in the user's language when the entry has one.
        QString name;
        // Its Icon: a theme icon name or an absolute file path; empty when none.
        QString icon;

        bool operator==(const InstalledApplication &other) const = default;
    };

    // procRoot stands for /proc; applicationFolders are searched in order, earlier ones shadowing
    // a desktop file of the same id in later ones.
    ApplicationIdResolver(QString procRoot, QStringList applicationFolders);

    // Over /proc and defaultApplicationFolders().
    static ApplicationIdResolver &shared();
    // $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS/applications, with the XDG defaults.
    static QStringList defaultApplicationFolders();

    // None when the process is gone or tells nothing about itself.
    std::optional<QString> applicationId(const Application &application);
    // The entries that appear in menus (no NoDisplay ones), by name, case-insensitively.
    QList<InstalledApplication> installedApplications();
    // The entry of that id, shown in menus or not; none when no desktop file has it.
    std::optional<InstalledApplication> installedApplication(const QString &id);

private:
    struct DesktopEntry {
        QString id;
        QString startupWMClass;
        // The file name of the program its Exec line starts.
        QString program;
        QString name;
        QString icon;
        bool noDisplay = false;
    };

    std::optional<QString> flatpakId(const QString &processFolder) const;
    static std::optional<QString> executableName(const QString &processFolder);
    const QList<DesktopEntry> &desktopEntries();
    QList<QDateTime> folderTimes() const;

    QString m_procRoot;
    QStringList m_folders;
    QList<DesktopEntry> m_entries;
    QList<QDateTime> m_indexedTimes;
    bool m_indexed = false;
};

} // namespace quillbox
