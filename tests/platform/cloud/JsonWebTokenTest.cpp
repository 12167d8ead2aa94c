/*
 * Signs a one-claim token, then verifies that token and four other spellings of it with the same
 * key. The altered ones must come back as Malformed, so one signed token has one accepted text.
 */
#include "Quillbox/platform/cloud/JsonWebToken.h"

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

const QByteArray key = QByteArrayLiteral("token-test-key");
const QByteArray alphabet = QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");

// The last character of a 32-byte signature holds 4 bits of it and 2 spare bits.
QString withSpareBitSet(const QString &token)
{
    QString changed = token;
    // A canonical last character has a value that is a multiple of 4, because its two low bits are
    // spare. XOR with 1 sets the lowest of them: E (4) becomes F (5), which still decodes to the
    // same signature bytes.
    const qsizetype value = alphabet.indexOf(token.back().toLatin1());
    changed.back() = QLatin1Char(alphabet.at(value ^ 1));
    return changed;
}

} // namespace

TEST(JsonWebToken, OnlyTheCanonicalSpellingOfASignedTokenVerifies)
{
    const QString token = JsonWebToken::sign({{QStringLiteral("sub"), QStringLiteral("user-1")}}, key);
    const QStringList parts = token.split(u'.');
    ASSERT_EQ(parts.size(), 3);
    // 32 bytes are 256 bits, so 42 full characters and one partial one without padding. The
    // spare-bit case relies on this length.
    ASSERT_EQ(parts[2].size(), 43);

    struct Case {
        const char *name;
        QString token;
        JsonWebToken::Status status;
    };
    const Case cases[] = {
        {"as signed", token, JsonWebToken::Status::Valid},
        {"signature padded", token + u'=', JsonWebToken::Status::Malformed},
        {"signature with a spare bit set", withSpareBitSet(token), JsonWebToken::Status::Malformed},
        {"signature padded twice", token + QStringLiteral("=="), JsonWebToken::Status::Malformed},
        {"header padded", parts[0] + QStringLiteral("=.") + parts[1] + u'.' + parts[2],
         JsonWebToken::Status::Malformed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JsonWebToken::verify(c.token, key).status, c.status);
    }
}
