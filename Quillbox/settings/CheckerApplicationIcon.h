#pragma once

#include <QIcon>
#include <QString>

namespace quillbox {

// The icon a desktop entry names: a file when the name is an absolute path, else the icon theme's,
// else hicolor's. A null icon when nothing has it.
QIcon checkerApplicationIcon(const QString &icon);

} // namespace quillbox
