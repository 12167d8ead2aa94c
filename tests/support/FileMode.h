#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace quillbox::test {

// The permission bits of a file or folder (0600, say); 0 when there is none.
inline unsigned fileMode(const QString &path)
{
    struct stat status {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 0777;
}

} // namespace quillbox::test
