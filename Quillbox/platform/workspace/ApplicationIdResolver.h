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

    // procRoot stands for /proc; applicationFolders are searched in order, earlier ones shadowing
    // a desktop file of the same id in later ones.
    ApplicationIdResolver(QString procRoot, QStringList applicationFolders);

    // Over /proc and defaultApplicationFolders().
    static ApplicationIdResolver &shared();
    // $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS/applications, with the XDG defaults.
    static QStringList defaultApplicationFolders();

    // None when the process is gone or tells nothing about itself.
    std::optional<QString> applicationId(const Application &application);

private:
    struct DesktopEntry {
        QString id;
        QString startupWMClass;
        // The file name of the program its Exec line starts.
        QString program;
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
