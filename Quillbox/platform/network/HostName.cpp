/*
 * Tells whether a host text means this machine by comparing it with "localhost" and then parsing
 * it as IPv4 and IPv6, without any name lookup.
 */
#include "Quillbox/platform/network/HostName.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace quillbox {

bool HostName::isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // A host that is not Latin-1 is no address.
    const QByteArray text = host.toLatin1();
    in_addr ipv4{};
    if (::inet_pton(AF_INET, text.constData(), &ipv4) == 1)
        return (ntohl(ipv4.s_addr) >> 24) == 127;
    in6_addr ipv6{};
    if (::inet_pton(AF_INET6, text.constData(), &ipv6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&ipv6) || (IN6_IS_ADDR_V4MAPPED(&ipv6) && ipv6.s6_addr[12] == 127);
    return false;
}

} // namespace quillbox
