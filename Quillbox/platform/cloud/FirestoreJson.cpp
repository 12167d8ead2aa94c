/*
 * Translates between CloudValue and JSON objects whose single member names the type and holds the
 * content. Maps and arrays recurse: encode and encodeFields call each other on the way out, decode
 * and decodeFields on the way in, so nesting is handled at each level by the same code. Decoding
 * stops at the first value it rejects by throwing through failDecoding, so a caller gets no
 * partial result. Timestamps have their own pair of functions, which keep whole seconds and
 * nanoseconds apart so that no precision is lost in a double.
 */
#include "Quillbox/platform/cloud/FirestoreJson.h"

#include "Quillbox/platform/cloud/CloudDocumentsError.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace quillbox::FirestoreJson {

namespace {

// Being noreturn, it can end a function that returns a value, as in decodeDouble and decode.
[[noreturn]] void failDecoding(const QString &what)
{
    throw CloudDocumentsError(CloudDocumentsError::Code::Decoding,
                              QStringLiteral("The database sent a value that cannot be read: %1").arg(what));
}

QJsonValue encodeDouble(double value)
{
    // JSON has no NaN or infinities; the protocol spells them as strings.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return value;
}

double decodeDouble(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    // A content that is neither number nor string gives empty text here, matches none of the names
    // and is rejected.
    const QString text = value.toString();
    if (text == QLatin1String("NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    if (text == QLatin1String("Infinity"))
        return std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-Infinity"))
        return -std::numeric_limits<double>::infinity();
    failDecoding(QStringLiteral("a double that is no number"));
}

// 0001-01-01T00:00:00Z and 9999-12-31T23:59:59Z.
constexpr qint64 firstSecond = -62135596800;
constexpr qint64 lastSecond = 253402300799;

} // namespace

QJsonObject encode(const CloudValue &value)
{
    switch (value.type()) {
    case CloudValue::Type::Null:
        return {{QStringLiteral("nullValue"), QJsonValue::Null}};
    case CloudValue::Type::Boolean:
        return {{QStringLiteral("booleanValue"), value.toBool()}};
    case CloudValue::Type::Integer:
        // Sent as text because a reader that takes JSON numbers as doubles is exact only up to
        // 2^53: 9007199254740993 would turn into 9007199254740992.
        return {{QStringLiteral("integerValue"), QString::number(value.toInteger())}};
    case CloudValue::Type::Double:
        return {{QStringLiteral("doubleValue"), encodeDouble(value.toDouble())}};
    case CloudValue::Type::Timestamp:
        return {{QStringLiteral("timestampValue"), encodeTimestamp(value.toTimestamp())}};
    case CloudValue::Type::String:
        return {{QStringLiteral("stringValue"), value.toString()}};
    case CloudValue::Type::Bytes:
        return {{QStringLiteral("bytesValue"), QString::fromLatin1(value.toBytes().toBase64())}};
    case CloudValue::Type::Map:
        return {{QStringLiteral("mapValue"), QJsonObject{{QStringLiteral("fields"), encodeFields(value.toMap())}}}};
    case CloudValue::Type::Array: {
        QJsonArray values;
        for (const CloudValue &element : value.toArray())
            values.append(encode(element));
        return {{QStringLiteral("arrayValue"), QJsonObject{{QStringLiteral("values"), values}}}};
    }
    // Transforms leave the switch for the assertion below. There is no default label, so a
    // compiler that checks enum switches can point out a newly added type.
    case CloudValue::Type::ServerTimestamp:
    case CloudValue::Type::Increment:
        break;
    }
    // Callers must take transforms out first. Where assertions are compiled out, such a value is
    // written as null.
    Q_ASSERT_X(false, "FirestoreJson::encode", "transforms are sent as field transforms");
    return {{QStringLiteral("nullValue"), QJsonValue::Null}};
}

QJsonObject encodeFields(const CloudFields &fields)
{
    QJsonObject encoded;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        encoded.insert(it.key(), encode(it.value()));
    return encoded;
}

CloudValue decode(const QJsonObject &value)
{
    // A field or array element that is no object reaches this point as an empty object, because
    // toObject() gives one, and is rejected for having 0 members.
    if (value.size() != 1)
        failDecoding(QStringLiteral("an object with %1 members").arg(value.size()));
    const QString type = value.begin().key();
    const QJsonValue content = value.begin().value();
    if (type == QLatin1String("nullValue"))
        return CloudValue();
    if (type == QLatin1String("booleanValue"))
        return CloudValue(content.toBool());
    if (type == QLatin1String("integerValue")) {
        bool ok = false;
        // ok stays false for a JSON number, so 12 is rejected while "12" is read. toLongLong also
        // clears it on overflow, as for "9223372036854775808".
        const qint64 integer = content.isString() ? content.toString().toLongLong(&ok) : 0;
        if (!ok)
            failDecoding(QStringLiteral("an integer that is no decimal text"));
        return CloudValue(integer);
    }
    if (type == QLatin1String("doubleValue"))
        return CloudValue(decodeDouble(content));
    if (type == QLatin1String("timestampValue"))
        return CloudValue(decodeTimestamp(content.toString()));
    // A reference becomes an ordinary string, so encoding it again writes a stringValue.
    if (type == QLatin1String("stringValue") || type == QLatin1String("referenceValue"))
        return CloudValue(content.toString());
    if (type == QLatin1String("bytesValue"))
        return CloudValue::bytes(QByteArray::fromBase64(content.toString().toLatin1()));
    // An empty map may come without "fields"; the missing member reads as an empty object and
    // gives an empty map. Arrays without "values" work alike.
    if (type == QLatin1String("mapValue"))
        return CloudValue(decodeFields(content.toObject().value(QLatin1String("fields")).toObject()));
    if (type == QLatin1String("arrayValue")) {
        CloudValue::Array elements;
        for (const QJsonValue &element : content.toObject().value(QLatin1String("values")).toArray())
            elements.append(decode(element.toObject()));
        return CloudValue(std::move(elements));
    }
    // CloudValue gets a point as a map of two doubles, so encoding it again writes a mapValue. An
    // absent coordinate reads as 0.
    if (type == QLatin1String("geoPointValue")) {
        const QJsonObject point = content.toObject();
        return CloudValue(
            CloudValue::Map{{QStringLiteral("latitude"), point.value(QLatin1String("latitude")).toDouble()},
                            {QStringLiteral("longitude"), point.value(QLatin1String("longitude")).toDouble()}});
    }
    failDecoding(QStringLiteral("the type \"%1\"").arg(type));
}

CloudFields decodeFields(const QJsonObject &fields)
{
    CloudFields decoded;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        decoded.insert(it.key(), decode(it.value().toObject()));
    return decoded;
}

QString encodeTimestamp(const CloudTimestamp &timestamp)
{
    // The fraction is padded to nine digits, since 5000000 nanoseconds must read .005000000 and
    // not .5. With seconds 1714557600 the text is 2024-05-01T10:00:00.005000000Z.
    const QDateTime seconds = QDateTime::fromSecsSinceEpoch(timestamp.seconds(), Qt::UTC);
    return seconds.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('.')
        + QStringLiteral("%1").arg(timestamp.nanoseconds(), 9, 10, QLatin1Char('0')) + QLatin1Char('Z');
}

CloudTimestamp decodeTimestamp(const QString &text)
{
    // Group 1 is the date and time, group 2 the optional fraction, group 3 the zone. More than
    // nine fraction digits do not match, so nothing finer than a nanosecond is silently cut off.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})(?:\.(\d{1,9}))?(Z|[+-]\d{2}:\d{2})$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        failDecoding(QStringLiteral("the time \"%1\"").arg(text));
    // Read as UTC from the start: a time read in the machine's zone and relabelled would miss the
    // hour a change to summer time skips there.
    const QString dateAndTime = match.captured(1);
    // The pattern checks only the shape; month 13 or hour 25 gets through it and is caught by the
    // validity test.
    const QDate day = QDate::fromString(dateAndTime.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(dateAndTime.mid(11), QStringLiteral("HH:mm:ss"));
    if (!day.isValid() || !time.isValid())
        failDecoding(QStringLiteral("the time \"%1\"").arg(text));
    qint64 seconds = QDateTime(day, time, Qt::UTC).toSecsSinceEpoch();
    const QString zone = match.captured(3);
    if (zone != QLatin1String("Z")) {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        // The pattern also lets through offsets such as +99:99.
        if (hours > 23 || minutes > 59)
            failDecoding(QStringLiteral("the time \"%1\"").arg(text));
        const int offset = hours * 3600 + minutes * 60;
        // An offset is local time minus UTC, so it is taken away: 12:00:00+02:00 has offset 7200
        // and becomes 10:00:00Z, while a minus sign moves the time later.
        seconds -= zone.startsWith(u'-') ? -offset : offset;
    }
    // Timestamps are years 0001 to 9999 in UTC; an offset must not carry one beyond them.
    if (seconds < firstSecond || seconds > lastSecond)
        failDecoding(QStringLiteral("the time \"%1\"").arg(text));
    const QString fraction = match.captured(2);
    // Zeros go on the right because the digits are a decimal fraction: "5" becomes "500000000",
    // half a second. The pattern allows at most nine digits, so the padding length is never
    // negative.
    const qint64 nanoseconds = fraction.isEmpty() ? 0 : (fraction + QString(9 - fraction.size(), u'0')).toLongLong();
    return CloudTimestamp(seconds, nanoseconds);
}

QString fieldPath(const QString &field)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z_0-9]*$"));
    if (plain.match(field).hasMatch())
        return field;
    QString quoted = field;
    // Backslashes are doubled first; in the other order, the ones added before backquotes would be
    // doubled too and no longer escape them.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("`"), QLatin1String("\\`"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}

} // namespace quillbox::FirestoreJson
