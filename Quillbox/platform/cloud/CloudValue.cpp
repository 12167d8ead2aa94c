/*
 * Keeps one field value in a variant and converts it to and from JSON. The constructors and named
 * factories choose the alternative, type() reports that choice as an enum, and the accessors
 * unwrap it. Maps and arrays hold further values, so fromJson() and toJson() recurse through them.
 * The two write markers are alternatives of their own, so they pass through the same type checks
 * as stored data.
 */
#include "Quillbox/platform/cloud/CloudValue.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace quillbox {

CloudValue::CloudValue()
    : m_value(nullptr)
{
}

CloudValue::CloudValue(std::nullptr_t)
    : m_value(nullptr)
{
}

CloudValue::CloudValue(bool value)
    : m_value(value)
{
}

// Widened to qint64, so an int literal is stored as an Integer and equals the same number given as
// qint64.
CloudValue::CloudValue(int value)
    : m_value(qint64(value))
{
}

CloudValue::CloudValue(qint64 value)
    : m_value(value)
{
}

CloudValue::CloudValue(double value)
    : m_value(value)
{
}

CloudValue::CloudValue(CloudTimestamp value)
    : m_value(value)
{
}

CloudValue::CloudValue(QString value)
    : m_value(std::move(value))
{
}

// Without this overload a string literal would become a Boolean, because the built-in conversion
// from pointer to bool is preferred over the one to QString.
CloudValue::CloudValue(const char *value)
    : m_value(QString::fromUtf8(value))
{
}

CloudValue::CloudValue(Map value)
    : m_value(std::move(value))
{
}

CloudValue::CloudValue(Array value)
    : m_value(std::move(value))
{
}

CloudValue CloudValue::bytes(QByteArray value)
{
    CloudValue result;
    result.m_value = BytesValue{std::move(value)};
    return result;
}

CloudValue CloudValue::timestamp(const QDateTime &date)
{
    return CloudValue(CloudTimestamp::fromDate(date));
}

// The marker holds no time. Its type() is ServerTimestamp and not Timestamp, so toTimestamp()
// throws on it.
CloudValue CloudValue::serverTimestamp()
{
    CloudValue result;
    result.m_value = ServerTimestampMarker{};
    return result;
}

CloudValue CloudValue::increment(qint64 amount)
{
    CloudValue result;
    result.m_value = IncrementMarker{amount};
    return result;
}

// An empty list gives an empty array, not null.
CloudValue CloudValue::stringList(const QList<QString> &values)
{
    Array array;
    array.reserve(values.size());
    for (const QString &value : values)
        array.append(CloudValue(value));
    return CloudValue(std::move(array));
}

CloudValue::Type CloudValue::type() const
{
    // The variant's index is cast straight to the enum, so Type and the variant's alternatives
    // must keep the same order: index 2 is both qint64 and Integer. A type inserted into one list
    // alone would mislabel those after it.
    return Type(m_value.index());
}

bool CloudValue::isNull() const
{
    return type() == Type::Null;
}

bool CloudValue::isTransform() const
{
    return type() == Type::ServerTimestamp || type() == Type::Increment;
}

bool CloudValue::toBool() const
{
    return std::get<bool>(m_value);
}

qint64 CloudValue::toInteger() const
{
    return std::get<qint64>(m_value);
}

double CloudValue::toDouble() const
{
    return std::get<double>(m_value);
}

CloudTimestamp CloudValue::toTimestamp() const
{
    return std::get<CloudTimestamp>(m_value);
}

// The reference leads into this value, so it must not outlive it or be used after an assignment to
// it.
const QString &CloudValue::toString() const
{
    return std::get<QString>(m_value);
}

const QByteArray &CloudValue::toBytes() const
{
    return std::get<BytesValue>(m_value).data;
}

const CloudValue::Map &CloudValue::toMap() const
{
    return std::get<Map>(m_value);
}

const CloudValue::Array &CloudValue::toArray() const
{
    return std::get<Array>(m_value);
}

qint64 CloudValue::incrementAmount() const
{
    return std::get<IncrementMarker>(m_value).amount;
}

CloudValue CloudValue::fromJson(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return CloudValue(value.toBool());
    case QJsonValue::Double: {
        // JSON has a single number type, so 3 and 3.0 both become the integer 3, while 2.5 and
        // 1e300 stay doubles. A double field holding a whole number therefore comes back from a
        // JSON round trip as an Integer.
        const double number = value.toDouble();
        // Whole numbers inside the exactly representable range are integers.
        if (std::trunc(number) == number && std::fabs(number) <= 9007199254740992.0)
            return CloudValue(qint64(number));
        return CloudValue(number);
    }
    case QJsonValue::String:
        return CloudValue(value.toString());
    case QJsonValue::Array: {
        const QJsonArray source = value.toArray();
        Array array;
        array.reserve(source.size());
        for (const QJsonValue &element : source)
            array.append(fromJson(element));
        return CloudValue(std::move(array));
    }
    case QJsonValue::Object: {
        const QJsonObject source = value.toObject();
        Map map;
        for (auto it = source.begin(); it != source.end(); ++it)
            map.insert(it.key(), fromJson(it.value()));
        return CloudValue(std::move(map));
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return CloudValue();
}

QJsonValue CloudValue::toJson() const
{
    switch (type()) {
    case Type::Null:
    case Type::ServerTimestamp:
    case Type::Increment:
        // A marker has no value to export until the database resolves it. Reading this JSON back
        // gives a plain null, not the marker.
        return QJsonValue(QJsonValue::Null);
    case Type::Boolean:
        return toBool();
    case Type::Integer:
        return toInteger();
    case Type::Double:
        return toDouble();
    case Type::Timestamp:
        return QJsonObject{{"seconds", toTimestamp().seconds()}, {"nanoseconds", toTimestamp().nanoseconds()}};
    case Type::String:
        return toString();
    case Type::Bytes:
        return QString::fromLatin1(toBytes().toBase64());
    case Type::Map: {
        QJsonObject object;
        const Map &map = toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object.insert(it.key(), it.value().toJson());
        return object;
    }
    case Type::Array: {
        QJsonArray array;
        for (const CloudValue &element : toArray())
            array.append(element.toJson());
        return array;
    }
    }
    // Each enumerator returns above; this serves a type value outside the enum.
    return QJsonValue(QJsonValue::Null);
}

// These names appear in the decoding error texts, as in "holds a map where a string is expected".
QString CloudValue::typeName(Type type)
{
    switch (type) {
    case Type::Null:
        return QStringLiteral("null");
    case Type::Boolean:
        return QStringLiteral("boolean");
    case Type::Integer:
        return QStringLiteral("integer");
    case Type::Double:
        return QStringLiteral("double");
    case Type::Timestamp:
        return QStringLiteral("timestamp");
    case Type::String:
        return QStringLiteral("string");
    case Type::Bytes:
        return QStringLiteral("bytes");
    case Type::Map:
        return QStringLiteral("map");
    case Type::Array:
        return QStringLiteral("array");
    case Type::ServerTimestamp:
        return QStringLiteral("server timestamp");
    case Type::Increment:
        return QStringLiteral("increment");
    }
    return QString();
}

// Alternatives are compared before contents, so integer 1 and double 1.0 differ, and a query's
// equality filter follows the same rule. Two server timestamp markers are equal, two increments
// only when their amounts are.
bool CloudValue::operator==(const CloudValue &other) const
{
    return m_value == other.m_value;
}

} // namespace quillbox
