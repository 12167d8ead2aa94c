#include "Quillbox/settings/CheckerApplicationIcon.h"

#include <QFileInfo>

namespace quillbox {

QIcon checkerApplicationIcon(const QString &icon)
{
    if (icon.isEmpty())
        return {};
    if (QFileInfo(icon).isAbsolute())
        return QFileInfo::exists(icon) ? QIcon(icon) : QIcon();
    // Without a desktop environment's theme, hicolor is where applications install their icons.
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(QStringLiteral("hicolor"));
    return QIcon::fromTheme(icon);
}

} // namespace quillbox
