#pragma once

#include <QStringList>

namespace quillbox::test {

// The shared libraries the running program names in its dynamic section (DT_NEEDED), which the
// dynamic linker loads before main(): a library missing here is not loaded at start-up.
QStringList neededLibraries();

} // namespace quillbox::test
