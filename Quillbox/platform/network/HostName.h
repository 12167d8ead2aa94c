#pragma once

#include <QString>

namespace quillbox {

// What a URL's host names, as far as the program's checks need it.
class HostName
{
public:
    // "localhost", an IPv4 address in 127.0.0.0/8, or ::1 (also as an IPv4-mapped loopback address):
    // a host only this machine answers on.
    static bool isLoopback(const QString &host);
};

} // namespace quillbox
