/*
 * Checks which host names and addresses HostName::isLoopback accepts.
 */
#include "Quillbox/platform/network/HostName.h"

#include <gtest/gtest.h>

using namespace quillbox;

TEST(HostName, OnlyThisMachinesOwnAddressesAreLoopback)
{
    struct Case {
        const char *host;
        bool loopback;
    };
    const Case cases[] = {
        {"localhost", true},
        {"LocalHost", true},
        {"127.0.0.1", true},
        {"127.200.3.4", true},
        {"::1", true},
        {"::ffff:127.0.0.1", true},
        {"", false},
        {"10.0.0.5", false},
        {"128.0.0.1", false},
        {"::2", false},
        {"::ffff:10.0.0.1", false},
        {"localhost.example.com", false},
        {"127.0.0.1.example.com", false},
        {"emulator.example.com", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(HostName::isLoopback(QString::fromLatin1(c.host)), c.loopback);
    }
}
