/*
 * Checks parsed JSON values against the types a caller asks for and throws at the first mismatch.
 * Each decoder pairs a value with the path that led to it, and child() builds the next pair, so an
 * error deep inside a record names the whole way down. The as<T>() specialisations hold the type
 * checks or pass them to object(), array() and integer(), which report through fail(). A key that
 * is absent arrives as an undefined value, which lets required() and optional() tell it from null.
 */
#include "Quillbox/platform/network/JsonDecoder.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace quillbox {

namespace {

QString kindOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        // Integers as written, not in exponent form.
        if (value.toVariant().typeId() == QMetaType::LongLong)
            return QStringLiteral("the number %1").arg(value.toInteger());
        return QStringLiteral("the number %1").arg(value.toDouble());
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    // The value of a key the object lacks; it leaves the switch and reads as "nothing".
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

QString fullDescription(const QString &path, const QString &problem)
{
    return path.isEmpty() ? problem : path + QStringLiteral(": ") + problem;
}

} // namespace

// The base class is initialised before the members, so fullDescription() still sees both texts
// whole; the moves come after it.
JsonDecodingError::JsonDecodingError(QString path, QString problem)
    : std::runtime_error(fullDescription(path, problem).toStdString())
    , m_path(std::move(path))
    , m_problem(std::move(problem))
{
}

const QString &JsonDecodingError::path() const
{
    return m_path;
}

const QString &JsonDecodingError::problem() const
{
    return m_problem;
}

QString JsonDecodingError::description() const
{
    return fullDescription(m_path, m_problem);
}

JsonDecoder::JsonDecoder(QJsonValue value, QString path)
    : m_value(std::move(value))
    , m_path(std::move(path))
{
}

JsonDecoder JsonDecoder::fromText(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonDecodingError(
            {}, QStringLiteral("not valid JSON (%1 at offset %2)").arg(error.errorString()).arg(error.offset));
    if (document.isArray())
        return JsonDecoder(document.array());
    return JsonDecoder(document.object());
}

const QJsonValue &JsonDecoder::value() const
{
    return m_value;
}

const QString &JsonDecoder::path() const
{
    return m_path;
}

JsonDecoder JsonDecoder::child(const QString &key) const
{
    // object() throws here when this value is not an object. Below the path "items[1]", the key
    // "name" gives "items[1].name".
    return JsonDecoder(object().value(key), m_path.isEmpty() ? key : m_path + QLatin1Char('.') + key);
}

QJsonObject JsonDecoder::object() const
{
    if (!m_value.isObject())
        fail(QStringLiteral("an object"));
    return m_value.toObject();
}

QJsonArray JsonDecoder::array() const
{
    if (!m_value.isArray())
        fail(QStringLiteral("an array"));
    return m_value.toArray();
}

// Does not return, so the checks above need no else branch and integer() can end with this call. A
// number 3 where a text was wanted reads "age: expected a string, found the number 3".
void JsonDecoder::fail(const QString &expected) const
{
    throw JsonDecodingError(m_path, QStringLiteral("expected %1, found %2").arg(expected, kindOf(m_value)));
}

// The minimum must be negative, as it is for both callers, because its negation serves as the
// upper bound for doubles.
qint64 JsonDecoder::integer(qint64 minimum, qint64 maximum) const
{
    // The parser keeps integral literals that fit as 64-bit integers and everything else as doubles.
    const QVariant number = m_value.toVariant();
    if (number.typeId() == QMetaType::LongLong) {
        const qint64 value = number.toLongLong();
        if (value >= minimum && value <= maximum)
            return value;
    } else if (m_value.isDouble()) {
        // For qint64, double(maximum) rounds up to 2^63, which no longer fits. The strict
        // comparison with -double(minimum), also 2^63, keeps that value out, so the conversion
        // below stays in range.
        const double value = m_value.toDouble();
        // An integral double such as 2.0 is an integer; the bounds are exact powers of two.
        if (std::isfinite(value) && std::trunc(value) == value && value >= double(minimum) && value < -double(minimum)
            && value <= double(maximum))
            return qint64(value);
    }
    fail(QStringLiteral("an integer from %1 to %2").arg(minimum).arg(maximum));
}

template<>
QString JsonDecoder::as<QString>() const
{
    if (!m_value.isString())
        fail(QStringLiteral("a string"));
    return m_value.toString();
}

template<>
bool JsonDecoder::as<bool>() const
{
    if (!m_value.isBool())
        fail(QStringLiteral("a boolean"));
    return m_value.toBool();
}

template<>
int JsonDecoder::as<int>() const
{
    // The range is checked before narrowing: 2147483648 throws instead of wrapping to a negative
    // number.
    return int(integer(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

template<>
qint64 JsonDecoder::as<qint64>() const
{
    return integer(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

template<>
double JsonDecoder::as<double>() const
{
    // isDouble() also holds for numbers kept as 64-bit integers, so 3 is accepted and read as 3.0.
    if (!m_value.isDouble())
        fail(QStringLiteral("a number"));
    return m_value.toDouble();
}

template<>
QJsonValue JsonDecoder::as<QJsonValue>() const
{
    if (m_value.isNull() || m_value.isUndefined())
        fail(QStringLiteral("a value"));
    return m_value;
}

template<>
QJsonObject JsonDecoder::as<QJsonObject>() const
{
    return object();
}

template<>
QJsonArray JsonDecoder::as<QJsonArray>() const
{
    return array();
}

} // namespace quillbox
