#pragma once

#include <QString>

#include <optional>

namespace quillbox {

// Whether the checker's selected applications are left out (blocklist) or are the only ones
// checked (allowlist). Stored by its raw value.
enum class Mac_CheckerAppMode { blocklist, allowlist };

// "blocklist" or "allowlist".
QString checkerAppModeRawValue(Mac_CheckerAppMode mode);
// Exactly one of the two raw values; anything else (other letter case included) is no mode.
std::optional<Mac_CheckerAppMode> checkerAppModeFromRawValue(const QString &rawValue);

} // namespace quillbox
