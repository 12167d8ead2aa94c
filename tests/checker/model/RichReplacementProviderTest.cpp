/*
 * Checks how a corrected word goes back to the clipboard in the rich format of the copied text. A
 * provider test puts the plain text and its rich form on the pasteboard, calls writeReplacement()
 * with the replacement and the copied text, and reads the result from the system clipboard. The
 * Slack provider falls back to an unformatted run when it finds no single format, while the HTML
 * provider returns false and leaves the pasteboard alone when it cannot place the text. The
 * Chromium tests pin the byte layout that the Slack test uses for both its input and its expected
 * output.
 */
#include "Quillbox/checker/model/Mac_ChromiumCustomData.h"
#include "Quillbox/checker/model/Mac_HTMLRichProvider.h"
#include "Quillbox/checker/model/Mac_SlackQuillProvider.h"
#include "Quillbox/platform/pasteboard/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QMimeData>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

// All entries go into one item, which makes them alternative forms of the same copied text.
void putOnPasteboard(const QList<std::pair<QString, QByteArray>> &entries)
{
    Pasteboard::general().writeItems({PasteboardItem{entries}});
}

// What a provider left on the clipboard, as the pasting application reads it. The pasteboard's own
// reads take it for a secret: the fix carries the password manager's mark.
QByteArray onClipboard(const QString &type)
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data ? data->data(type) : QByteArray();
}

const QString markType = QString::fromLatin1(PasteboardItem::secretMarkType);

// Little-endian on every host. The explicit length is needed because the bytes contain zeros: 24
// becomes 18 00 00 00 in hex.
QByteArray uint32(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

TEST(ChromiumCustomData, StringsArePaddedToFourBytesAndReadBack)
{
    // The size field does not count itself: 4 bytes for the count, 12 for "abc" with its length
    // and padding, and 8 for "de" make 24.
    const QByteArray three = Mac_ChromiumCustomData::build({{QStringLiteral("abc"), QStringLiteral("de")}});
    // size, count, then "abc": length 3, 6 bytes, 2 zero bytes; "de": length 2, 4 bytes, none.
    EXPECT_EQ(three,
              uint32(24) + uint32(1) + uint32(3) + QByteArray("a\0b\0c\0\0\0", 8) + uint32(2)
                  + QByteArray("d\0e\0", 4));

    const QString delta = QStringLiteral(R"({"ops":[{"insert":"x"}]})");
    // The wanted entry comes second, so the parser has to step over the first one exactly. Its
    // value "x" takes 2 bytes and 2 of padding; without skipping those, the next length would be
    // read from the wrong place.
    const QByteArray pickle = Mac_ChromiumCustomData::build(
        {{QStringLiteral("text/plain"), QStringLiteral("x")}, {QStringLiteral("slack/texty"), delta}});
    EXPECT_EQ(Mac_ChromiumCustomData::parse(pickle), delta);
}

TEST(ChromiumCustomData, HostileBytesGiveNothing)
{
    // Key and value each take 4 bytes of length, 2 of UTF-16 and 2 of padding, 16 in all. With the
    // 4-byte count that makes a payload of 20, the size given in the cases that vary only the
    // count.
    const QByteArray entry = uint32(1) + QByteArray("q\0\0\0", 4) + uint32(1) + QByteArray("v\0\0\0", 4);
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    // In the overflow case, 0x80000001 units are 0x100000002 bytes, which 32-bit arithmetic would
    // cut to 2 and so let pass a bounds check. In the last case 0xD800 is a high surrogate with no
    // low one after it, which is not valid UTF-16.
    const Case cases[] = {
        {"fewer than 8 bytes", uint32(4)},
        {"a payload size of 0", uint32(0) + uint32(1) + entry},
        {"a payload size beyond the data", uint32(100) + uint32(1) + entry},
        {"an entry count of 0", uint32(20) + uint32(0) + entry},
        {"an entry count of 100", uint32(20) + uint32(100) + entry},
        {"a length whose bytes overflow 32 bits", uint32(12) + uint32(1) + uint32(0x80000001) + uint32(0)},
        {"a length beyond the data", uint32(12) + uint32(1) + uint32(3) + QByteArray("q\0", 2)},
        {"more entries than the bytes hold", uint32(20) + uint32(2) + entry},
        {"a lone surrogate", uint32(12) + uint32(1) + uint32(1) + QByteArray("\x00\xd8\0\0", 4)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Mac_ChromiumCustomData::parse(c.bytes), std::nullopt);
    }
}

TEST(SlackQuillProvider, TheOnlyRunsAttributesAreKept)
{
    // The closing newline run has no attributes but does not count as a second format, so bold
    // survives. In the mixed delta the text itself has two formats, and the replacement becomes
    // plain.
    const QString bold = QStringLiteral(R"({"ops":[{"insert":"wrld","attributes":{"bold":true}},{"insert":"\n"}]})");
    const QString mixed = QStringLiteral(R"({"ops":[{"insert":"w","attributes":{"bold":true}},{"insert":"rld"}]})");
    struct Case {
        const char *name;
        std::optional<QString> copiedDelta;
        QString expectedDelta;
    };
    // The results are compared byte for byte, so key order matters: "attributes" stands before
    // "insert" here, the reverse of the copied delta.
    const Case cases[] = {
        {"one bold run", bold, QStringLiteral(R"({"ops":[{"attributes":{"bold":true},"insert":"world"}]})")},
        {"two runs", mixed, QStringLiteral(R"({"ops":[{"insert":"world"}]})")},
        {"no custom data", std::nullopt, QStringLiteral(R"({"ops":[{"insert":"world"}]})")},
    };
    const Mac_SlackQuillProvider provider;
    EXPECT_TRUE(provider.handles(QStringLiteral("com.slack.Slack")));
    // Without a bundle id the provider does not claim the app.
    EXPECT_FALSE(provider.handles(std::nullopt));
    EXPECT_FALSE(provider.handles(QStringLiteral("org.gnome.gedit")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<std::pair<QString, QByteArray>> entries{{QStringLiteral("text/plain"), "wrld"}};
        if (c.copiedDelta)
            entries.append({Mac_ChromiumCustomData::type(),
                            Mac_ChromiumCustomData::build({{QStringLiteral("slack/texty"), *c.copiedDelta}})});
        putOnPasteboard(entries);
        // Succeeds in the last case too: missing custom data costs only the formatting.
        ASSERT_TRUE(provider.writeReplacement(QStringLiteral("world"), QStringLiteral("wrld"), Pasteboard::general()));
        EXPECT_EQ(onClipboard(QStringLiteral("text/plain")), QByteArray("world"));
        EXPECT_EQ(onClipboard(markType), QByteArray("secret"));
        EXPECT_EQ(onClipboard(Mac_ChromiumCustomData::type()),
                  Mac_ChromiumCustomData::build({{QStringLiteral("public.utf8-plain-text"), QStringLiteral("world")},
                                                 {QStringLiteral("slack/texty"), c.expectedDelta}}));
    }
}

TEST(HTMLRichProvider, TheReplacementTakesTheCopiedTextsPlaceInsideItsTags)
{
    struct Case {
        const char *name;
        QString copied;
        std::optional<QString> html;
        QString replacement;
        // No value means the provider must decline and write nothing.
        std::optional<QString> written;
    };
    // The copied text must be the whole text of the HTML and sit unbroken between tags. A space
    // around the copy is tolerated, and matches inside attributes are left alone. "R&D" is not
    // found because the HTML spells it "R&amp;D", and a replacement is escaped before it goes in,
    // so <&> cannot turn into markup.
    const Case cases[] = {
        {"bold around the word", QStringLiteral("wrld "), QStringLiteral("<!-- x --><b>wrld</b>"),
         QStringLiteral("world"), QStringLiteral("<!-- x --><b>world</b>")},
        {"the word in an attribute too", QStringLiteral("wrld"), QStringLiteral("<a title=\"wrld\">wrld</a>"),
         QStringLiteral("world"), QStringLiteral("<a title=\"wrld\">world</a>")},
        {"a replacement with markup characters", QStringLiteral("a"), QStringLiteral("<b>a</b>"), QStringLiteral("<&>"),
         QStringLiteral("<b>&lt;&amp;&gt;</b>")},
        {"a tag inside the copied words", QStringLiteral("two words"), QStringLiteral("two <b>words</b>"),
         QStringLiteral("x"), std::nullopt},
        {"an ampersand spelt as an entity", QStringLiteral("R&D"), QStringLiteral("<p>R&amp;D</p>"),
         QStringLiteral("x"), std::nullopt},
        {"HTML of more than the selection", QStringLiteral("wrld"), QStringLiteral("<p>Hello wrld</p>"),
         QStringLiteral("world"), std::nullopt},
        {"no HTML", QStringLiteral("wrld"), std::nullopt, QStringLiteral("world"), std::nullopt},
    };
    const Mac_HTMLRichProvider provider;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<std::pair<QString, QByteArray>> entries{{QStringLiteral("text/plain"), c.copied.toUtf8()}};
        if (c.html)
            entries.append({QStringLiteral("text/html"), c.html->toUtf8()});
        putOnPasteboard(entries);
        // Taken after the copy is in place and before the call, so a declined case can be compared
        // item by item.
        const QList<PasteboardItem> before = Pasteboard::general().items();
        EXPECT_EQ(provider.writeReplacement(c.replacement, c.copied, Pasteboard::general()), c.written.has_value());
        if (!c.written) {
            EXPECT_EQ(Pasteboard::general().items(), before) << "the pasteboard must stay untouched";
            continue;
        }
        EXPECT_EQ(onClipboard(QStringLiteral("text/plain")), c.replacement.toUtf8());
        EXPECT_EQ(onClipboard(QStringLiteral("text/html")), c.written->toUtf8());
        EXPECT_EQ(onClipboard(markType), QByteArray("secret"));
    }
}

TEST(HTMLRichProvider, EntitiesDecodeOneLevelOnly)
{
    // "&amp;lt;" must end as "&lt;"; decoding the result again would turn it into "<". The entity
    // &copy; is not among the decoded ones and stays as written.
    EXPECT_EQ(Mac_HTMLRichProvider::decodeEntities(QStringLiteral("&lt;a&gt; &quot;&#39;&nbsp;&amp;lt; &copy;")),
              QStringLiteral("<a> \"' &lt; &copy;"));
}

} // namespace
