#include "Quillbox/platform/launch/TakeLaunchArguments.h"

#include <QCoreApplication>

#include <cstring>

namespace quillbox {

QStringList takeLaunchArguments(int &argc, char **argv)
{
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (int index = 1; index < argc; ++index)
        std::memset(argv[index], 0, std::strlen(argv[index]));
    argc = 1;
    return arguments;
}

} // namespace quillbox
