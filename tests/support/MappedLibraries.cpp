/*
 * Turns the kernel's memory map of a process into the distinct file names of the shared objects
 * mapped there. The public functions differ only in the process whose map they read.
 */
#include "support/MappedLibraries.h"

#include <QFile>

#include <algorithm>

namespace quillbox::test {

namespace {

QStringList mappedLibrariesIn(const QString &mapsPath)
{
    QStringList names;
    QFile maps(mapsPath);
    // A map that cannot be opened, such as that of a process already gone, gives an empty list.
    if (!maps.open(QIODevice::ReadOnly))
        return names;
    // address perms offset device inode path
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.lastIndexOf('/');
        if (slash < 0 || !line.contains(".so"))
            continue;
        const QString name = QString::fromLocal8Bit(line.mid(slash + 1));
        // One library usually fills several map lines, one per segment, so repeats are dropped
        // here.
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

} // namespace

QStringList mappedLibraries()
{
    return mappedLibrariesIn(QStringLiteral("/proc/self/maps"));
}

QStringList mappedLibraries(qint64 processId)
{
    return mappedLibrariesIn(QStringLiteral("/proc/%1/maps").arg(processId));
}

bool isMapped(const QString &prefix)
{
    const QStringList names = mappedLibraries();
    return std::any_of(names.begin(), names.end(), [&](const QString &name) { return name.startsWith(prefix); });
}

} // namespace quillbox::test
