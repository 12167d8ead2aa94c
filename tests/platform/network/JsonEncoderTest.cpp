/*
 * Checks the text JsonEncoder writes for records that describe themselves in an encode method.
 * Each record opens an object, writes its fields and closes it, and a list of records repeats this
 * for its elements.
 */
#include "Quillbox/platform/network/JsonEncoder.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

struct Pair {
    QString zulu;
    QStringList alpha;

    void encode(JsonEncoder &encoder) const
    {
        encoder.beginObject();
        // Written before alpha, so sorted keys, such as QJsonObject produces, would fail the
        // comparison.
        encoder.field(u"zulu", zulu);
        encoder.field(u"alpha", alpha);
        encoder.endObject();
    }
};

struct Nest {
    QList<Pair> pairs;
    QString after;

    void encode(JsonEncoder &encoder) const
    {
        encoder.beginObject();
        encoder.field(u"pairs", pairs);
        encoder.field(u"after", after);
        encoder.endObject();
    }
};

} // namespace

TEST(JsonEncoder, WritesCompactJsonWithKeysInWrittenOrder)
{
    // The second pair's null QString must come out as an empty string, not as null.
    const Nest nest{{{QStringLiteral("z"), {QStringLiteral("a"), QStringLiteral("b")}}, {QString(), {}}},
                    QStringLiteral("end")};
    EXPECT_EQ(JsonEncoder::encode(nest),
              QByteArray(R"({"pairs":[{"zulu":"z","alpha":["a","b"]},{"zulu":"","alpha":[]}],"after":"end"})"));
}

TEST(JsonEncoder, EscapesWhatJsonRequiresAndKeepsTheRest)
{
    const QString text = QStringLiteral("quote\" back\\ nl\n tab\t bell\x07 slash/ é 😀");
    const QByteArray encoded = JsonEncoder::encode(Pair{text, {}});
    EXPECT_EQ(encoded,
              QByteArray(R"({"zulu":"quote\" back\\ nl\n tab\t bell\u0007 slash/ )") + "\xc3\xa9 \xf0\x9f\x98\x80"
                  + R"(","alpha":[]})");
    // What it writes reads back as the same text.
    EXPECT_EQ(QJsonDocument::fromJson(encoded).object().value(QStringLiteral("zulu")).toString(), text);
}

TEST(JsonEncoder, RefusesATextThatIsNotValidUnicode)
{
    // Each is half of a surrogate pair without its partner, so neither has a UTF-8 form.
    for (const QString &text : {QString(QChar(0xd83d)), QString(QChar(0xde00)) + QStringLiteral("x")}) {
        EXPECT_THROW(JsonEncoder::encode(Pair{text, {}}), JsonEncodingError);
    }
}
