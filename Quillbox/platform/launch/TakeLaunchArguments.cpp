/*
 * Compacts argv in place, keeping argv[0] and the other arguments, while links are copied out and
 * their bytes zeroed.
 */
#include "Quillbox/platform/launch/TakeLaunchArguments.h"

#include <cstring>
#include <strings.h>

namespace quillbox {

namespace {

constexpr char linkScheme[] = "quillbox:";

bool isLink(const char *argument)
{
    // sizeof counts the closing NUL; less one, only the prefix is compared.
    return strncasecmp(argument, linkScheme, sizeof linkScheme - 1) == 0;
}

} // namespace

QStringList takeLaunchArguments(int &argc, char **argv)
{
    QStringList links;
    int kept = 1;
    for (int index = 1; index < argc; ++index) {
        char *argument = argv[index];
        if (!isLink(argument)) {
            argv[kept++] = argument;
            continue;
        }
        // Copied first, because the memset wipes the text.
        links.append(QString::fromLocal8Bit(argument));
        std::memset(argument, 0, std::strlen(argument));
    }
    for (int index = kept; index < argc; ++index)
        argv[index] = nullptr;
    argc = kept;
    return links;
}

} // namespace quillbox
