#pragma once

#include <QString>

#include <optional>

namespace quillbox {

// Strings kept in both the application-group suite and the standard defaults, so that the
// program's extensions see them too. GUI thread only.

// Reads the suite first; a value found only in the standard defaults is copied into the suite.
std::optional<QString> readSharedString(const QString &key);
// Writes the suite, then the standard defaults; an absent value removes the key from both.
void writeSharedString(const std::optional<QString> &value, const QString &key);

} // namespace quillbox
