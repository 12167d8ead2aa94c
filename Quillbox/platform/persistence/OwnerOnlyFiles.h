#pragma once

#include <QString>

#include <optional>

namespace quillbox {

// Database files only their user may read. SQLite gives the -wal and -shm files beside a database
// the database's own mode, so a database that is its owner's from the start keeps them so too.
class OwnerOnlyFiles
{
public:
    // Creates the database file 0600 when it is missing, and takes group and other access from it
    // and from its -wal and -shm files when they exist (as an older version left them). The reason
    // when the file could not be made.
    static std::optional<QString> prepareDatabase(const QString &path);
};

} // namespace quillbox
