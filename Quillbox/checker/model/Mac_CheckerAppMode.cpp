/*
 * Turns the mode into its stored text and back; both directions spell the two values alike, so a
 * stored mode is read back as the same one.
 */
#include "Quillbox/checker/model/Mac_CheckerAppMode.h"

namespace quillbox {

QString checkerAppModeRawValue(Mac_CheckerAppMode mode)
{
    return mode == Mac_CheckerAppMode::allowlist ? QStringLiteral("allowlist") : QStringLiteral("blocklist");
}

std::optional<Mac_CheckerAppMode> checkerAppModeFromRawValue(const QString &rawValue)
{
    if (rawValue == QLatin1String("blocklist"))
        return Mac_CheckerAppMode::blocklist;
    if (rawValue == QLatin1String("allowlist"))
        return Mac_CheckerAppMode::allowlist;
    return std::nullopt;
}

} // namespace quillbox
