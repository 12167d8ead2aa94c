#pragma once

#include <QStringList>

namespace quillbox::test {

// The file names of the shared libraries this process has mapped now (read from /proc/self/maps),
// each once: those loaded with the program and those opened since.
QStringList mappedLibraries();
// The same of another process of this user.
QStringList mappedLibraries(qint64 processId);

// Whether a mapped library's file name begins with prefix ("libcld2.so").
bool isMapped(const QString &prefix);

} // namespace quillbox::test
