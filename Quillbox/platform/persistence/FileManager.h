#pragma once

#include <QString>

#include <optional>

namespace quillbox {

// The file-system questions the store asks: where an application group keeps its shared
// container, and making a directory. Tests give a double that answers otherwise.
class FileManager
{
public:
    virtual ~FileManager();

    static FileManager &defaultManager();

    // $XDG_DATA_HOME/quillbox/<group>; nothing when the group has no container.
    virtual std::optional<QString> containerDirectory(const QString &groupIdentifier) const;
    // Creates the directory and its parents and makes it its owner's only; an existing directory is
    // no error.
    // The reason when it could not be made.
    virtual std::optional<QString> createDirectory(const QString &path) const;
};

} // namespace quillbox
