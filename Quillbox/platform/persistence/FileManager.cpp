/*
 * Answers where an application group keeps its files and creates directories restricted to their
 * owner. Both methods are virtual, and defaultManager() hands out one shared instance.
 */
#include "Quillbox/platform/persistence/FileManager.h"

#include <QFile>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

namespace quillbox {

FileManager::~FileManager() = default;

FileManager &FileManager::defaultManager()
{
    // Built on the first call; C++ makes that initialisation happen once even when threads race to
    // it.
    static FileManager manager;
    return manager;
}

std::optional<QString> FileManager::containerDirectory(const QString &groupIdentifier) const
{
    // Group identifiers are the program's own; keep them to one path component anyway.
    if (groupIdentifier.isEmpty() || groupIdentifier.contains(QLatin1Char('/'))
        || groupIdentifier.startsWith(QLatin1Char('.')))
        return std::nullopt;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        return std::nullopt;
    return dataHome + QStringLiteral("/quillbox/") + groupIdentifier;
}

std::optional<QString> FileManager::createDirectory(const QString &path) const
{
    std::error_code error;
    const std::filesystem::path target(QFile::encodeName(path).toStdString());
    std::filesystem::create_directories(target, error);
    if (error)
        return QString::fromStdString(error.message());
    // An existing directory is no error to create_directories, so this check is for a path that
    // names something else.
    if (!std::filesystem::is_directory(target, error))
        return QStringLiteral("Not a directory");
    // Replaces the whole mode, giving 0700 to an existing directory too. Only the last directory
    // is changed; parents keep the mode they have.
    std::filesystem::permissions(target, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 error);
    if (error)
        return QString::fromStdString(error.message());
    return std::nullopt;
}

} // namespace quillbox
