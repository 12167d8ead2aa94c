/*
 * Maps a process and its window class to an application id, and lists installed applications, from
 * an index of desktop files held in memory. The lookups get the index from desktopEntries, which
 * rebuilds it when a folder's modification time has changed. applicationId tries the Flatpak file
 * of the process first, then the window class, then the executable's name. A rebuild clears the
 * list that desktopEntries returned by reference, so no reference or pointer into it may be kept
 * across calls.
 */
#include "Quillbox/platform/workspace/ApplicationIdResolver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace quillbox {

namespace {

constexpr qint64 maximumKeyFileSize = 256 * 1024;

// Undoes backslash escapes in one pass: a\sb becomes "a b", and an unknown escape such as \; loses
// only its backslash.
QString unescapedValue(const QString &value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar character = value.at(i);
        // A backslash at the very end has nothing to escape and stays; the test also keeps the
        // read of the next character within the string.
        if (character != u'\\' || i + 1 == value.size()) {
            result.append(character);
            continue;
        }
        const QChar escaped = value.at(++i);
        switch (escaped.unicode()) {
        case 's':
            result.append(u' ');
            break;
        case 'n':
            result.append(u'\n');
            break;
        case 't':
            result.append(u'\t');
            break;
        case 'r':
            result.append(u'\r');
            break;
        default:
            result.append(escaped);
        }
    }
    return result;
}

// The plain (unlocalised) keys of one group of a desktop-entry style key file.
QHash<QString, QString> readKeyFileGroup(const QString &path, QStringView group)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Keys past the first 256 KiB are not seen. The line views below point into this string, so it
    // must live as long as the loop.
    const QString content = QString::fromUtf8(file.read(maximumKeyFileSize));
    QHash<QString, QString> keys;
    bool inGroup = false;
    for (QStringView line : QStringView(content).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Keys of a group that appears twice count only the first time.
            if (inGroup)
                break;
            // The whole header must match: "[Desktop Entry]" has 13 + 2 characters, so "[Desktop
            // Action new]" does not open the group.
            inGroup = line.size() == group.size() + 2 && line.endsWith(u']') && line.mid(1, group.size()) == group;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        // Only the first equals sign splits, so "Exec=env A=1 app" keeps "env A=1 app" as its
        // value. A localised key is stored with its brackets, as "Name[pt]", which is how
        // localizedValue finds it. The first of two equal keys wins.
        const QString key = line.left(equals).trimmed().toString();
        if (!keys.contains(key))
            keys.insert(key, unescapedValue(line.mid(equals + 1).trimmed().toString()));
    }
    return keys;
}

// The file name of the program an Exec line starts: its first argument, quoted or not.
QString programOfExec(const QString &exec)
{
    QString program;
    qsizetype i = 0;
    if (exec.startsWith(u'"')) {
        // Inside quotes a backslash makes the next character literal, so an escaped quote does not
        // end the program: "/opt/My App/run" %U gives run.
        for (i = 1; i < exec.size() && exec.at(i) != u'"'; ++i) {
            if (exec.at(i) == u'\\' && i + 1 < exec.size())
                ++i;
            program.append(exec.at(i));
        }
    } else {
        const qsizetype space = exec.indexOf(u' ');
        program = space < 0 ? exec : exec.left(space);
    }
    // Dropping the folders leaves a bare name that can be compared with the result of
    // executableName.
    return QFileInfo(program).fileName();
}

// The key's value for the user's language ("Name[pt_BR]", then "Name[pt]"), else its plain value.
QString localizedValue(const QHash<QString, QString> &keys, const QString &key)
{
    const QString locale = QLocale().name();
    for (const QString &tag : {locale, locale.section(u'_', 0, 0)}) {
        // An empty translation counts as absent, so the next tag or the plain key is tried.
        const QString value = keys.value(key + u'[' + tag + u']');
        if (!value.isEmpty())
            return value;
    }
    return keys.value(key);
}

} // namespace

ApplicationIdResolver::ApplicationIdResolver(QString procRoot, QStringList applicationFolders)
    : m_procRoot(std::move(procRoot))
    , m_folders(std::move(applicationFolders))
{
}

ApplicationIdResolver &ApplicationIdResolver::shared()
{
    // The folders are worked out once, at the first call; later changes to the environment
    // variables have no effect on this instance.
    static ApplicationIdResolver resolver(QStringLiteral("/proc"), defaultApplicationFolders());
    return resolver;
}

QStringList ApplicationIdResolver::defaultApplicationFolders()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    // The user's own folder comes first so that its desktop files shadow those of the system.
    QStringList folders{dataHome + QStringLiteral("/applications")};
    for (const QString &dir : dataDirs.split(u':', Qt::SkipEmptyParts))
        folders.append(QDir::cleanPath(dir) + QStringLiteral("/applications"));
    // Cleaned paths make "/usr/share/" and "/usr/share" equal here; the first of the duplicates
    // stays, which keeps the search order.
    folders.removeDuplicates();
    return folders;
}

std::optional<QString> ApplicationIdResolver::applicationId(const Application &application)
{
    if (application.pid <= 0)
        return std::nullopt;
    const QString processFolder = m_procRoot + u'/' + QString::number(application.pid);
    if (const std::optional<QString> id = flatpakId(processFolder))
        return id;
    const std::optional<QString> executable = executableName(processFolder);
    const QList<DesktopEntry> &entries = desktopEntries();
    if (!application.windowClass.isEmpty()) {
        // An exact StartupWMClass anywhere in the index beats an id that merely resembles the
        // class, hence two full passes instead of one.
        for (const DesktopEntry &entry : entries) {
            if (entry.startupWMClass == application.windowClass)
                return entry.id;
        }
        for (const DesktopEntry &entry : entries) {
            if (entry.id.compare(application.windowClass, Qt::CaseInsensitive) == 0)
                return entry.id;
        }
    }
    if (!executable)
        return std::nullopt;
    // A file that names a window class stands for one window kind of a program (a browser's web
    // app); the program's own file is one that names none.
    const DesktopEntry *byClass = nullptr;
    for (const DesktopEntry &entry : entries) {
        if (entry.program != *executable)
            continue;
        // If a web app's file with a window class comes before the browser's own file without one,
        // the loop passes over the first, remembering it in byClass, and returns the second.
        if (entry.startupWMClass.isEmpty())
            return entry.id;
        if (!byClass)
            byClass = &entry;
    }
    if (byClass)
        return byClass->id;
    // No desktop file starts this program, so its bare file name serves as the id.
    return executable;
}

QList<ApplicationIdResolver::InstalledApplication> ApplicationIdResolver::installedApplications()
{
    QList<InstalledApplication> applications;
    for (const DesktopEntry &entry : desktopEntries()) {
        if (!entry.noDisplay)
            applications.append({entry.id, entry.name.isEmpty() ? entry.id : entry.name, entry.icon});
    }
    // The sort is stable, so applications whose names compare equal keep the order of the index.
    std::stable_sort(applications.begin(), applications.end(), [](const auto &left, const auto &right) {
        return QString::localeAwareCompare(left.name.toCaseFolded(), right.name.toCaseFolded()) < 0;
    });
    return applications;
}

std::optional<ApplicationIdResolver::InstalledApplication>
ApplicationIdResolver::installedApplication(const QString &id)
{
    for (const DesktopEntry &entry : desktopEntries()) {
        if (entry.id == id)
            return InstalledApplication{entry.id, entry.name.isEmpty() ? entry.id : entry.name, entry.icon};
    }
    return std::nullopt;
}

std::optional<QString> ApplicationIdResolver::flatpakId(const QString &processFolder) const
{
    // Every Flatpak sandbox carries this file at its root, naming the application.
    const QString name = readKeyFileGroup(processFolder + QStringLiteral("/root/.flatpak-info"), u"Application")
                             .value(QStringLiteral("name"));
    // A missing file, an unreadable one and one without a name all arrive here as an empty string,
    // and applicationId goes on to its other sources.
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QString> ApplicationIdResolver::executableName(const QString &processFolder)
{
    // For a replaced program the link reads like "/usr/bin/app (deleted)"; cutting the 10
    // characters of the suffix leaves a path whose file name is app.
    QString target = QFileInfo(processFolder + QStringLiteral("/exe")).symLinkTarget();
    // A program replaced on disk while it runs.
    if (target.endsWith(QLatin1String(" (deleted)")))
        target.chop(10);
    QString name = QFileInfo(target).fileName();
    if (name.isEmpty()) {
        // The link is unreadable for processes of other users; the short name still tells.
        QFile comm(processFolder + QStringLiteral("/comm"));
        // The kernel cuts a program's short name to 15 characters, so 64 bytes hold it along with
        // the newline that trimmed removes.
        if (comm.open(QIODevice::ReadOnly))
            name = QString::fromUtf8(comm.read(64)).trimmed();
    }
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QList<QDateTime> ApplicationIdResolver::folderTimes() const
{
    // One time per folder, in the order of m_folders. A missing folder gives an invalid time, so
    // its later creation shows up as a change.
    QList<QDateTime> times;
    for (const QString &folder : m_folders)
        times.append(QFileInfo(folder).lastModified());
    return times;
}

const QList<ApplicationIdResolver::DesktopEntry> &ApplicationIdResolver::desktopEntries()
{
    // Installing or removing an application touches its folder; read the files again then.
    const QList<QDateTime> times = folderTimes();
    if (m_indexed && times == m_indexedTimes)
        return m_entries;
    m_entries.clear();
    QSet<QString> seen;
    for (const QString &folder : m_folders) {
        QStringList files;
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        // The iterator promises no order; sorting makes the index, and with it every first match
        // in the lookups, repeatable.
        files.sort();
        const QDir root(folder);
        for (const QString &file : files) {
            // In the folder /usr/share/applications, kde/viewer.desktop loses the 8 characters of
            // ".desktop" and becomes the id kde-viewer.
            QString id = root.relativeFilePath(file);
            id.chop(8);
            id.replace(u'/', u'-');
            if (seen.contains(id))
                continue;
            // The id is taken before the file is judged, so a user's copy with Hidden=true also
            // removes the system's entry of the same id.
            seen.insert(id);
            const QHash<QString, QString> keys = readKeyFileGroup(file, u"Desktop Entry");
            if (keys.value(QStringLiteral("Type")) != QLatin1String("Application")
                || keys.value(QStringLiteral("Hidden")) == QLatin1String("true"))
                continue;
            // NoDisplay entries stay in the index, because a running program may still be
            // identified by one; installedApplications filters them out.
            m_entries.append(DesktopEntry{
                id, keys.value(QStringLiteral("StartupWMClass")), programOfExec(keys.value(QStringLiteral("Exec"))),
                localizedValue(keys, QStringLiteral("Name")), keys.value(QStringLiteral("Icon")),
                keys.value(QStringLiteral("NoDisplay")) == QLatin1String("true")});
        }
    }
    // These times were read before the scan, so a folder changed during it differs at the next
    // call and is read again.
    m_indexedTimes = times;
    m_indexed = true;
    return m_entries;
}

} // namespace quillbox
