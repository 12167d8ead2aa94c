/*
 * Creates or tightens a database file and its side files through POSIX calls, before SQLite opens
 * them.
 */
#include "Quillbox/platform/persistence/OwnerOnlyFiles.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbox {

std::optional<QString> OwnerOnlyFiles::prepareDatabase(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    // The mode counts only when open creates the file, hence the fchmod after it for an existing
    // one. Without O_TRUNC an existing database keeps its contents.
    const int descriptor = ::open(encoded.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    ::fchmod(descriptor, S_IRUSR | S_IWUSR);
    ::close(descriptor);
    for (const char *suffix : {"-wal", "-shm"})
        ::chmod((encoded + suffix).constData(), S_IRUSR | S_IWUSR);
    return std::nullopt;
}

} // namespace quillbox
