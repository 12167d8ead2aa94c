/*
 * Turns the fields of one document into typed C++ values. A read first goes through present(),
 * directly or by way of another read, then checks the stored type and either hands the value out
 * or throws through mismatch(). The date, UUID and string-list reads build on the timestamp,
 * string and array reads, and the required reads add a throw through missing() when the optional
 * read comes back empty. The reader keeps only a reference to the fields, so they must outlive it.
 */
#include "Quillbox/platform/cloud/CloudFieldReader.h"

#include "Quillbox/platform/cloud/CloudDocumentsError.h"

#include <cmath>

namespace quillbox {

CloudFieldReader::CloudFieldReader(const CloudFields &fields)
    : m_fields(fields)
{
}

bool CloudFieldReader::has(const QString &key) const
{
    return present(key) != nullptr;
}

// Folds a missing field and a null one into a null pointer, so the typed reads need a single test
// for absence. The pointer leads into the map itself and is good only while the fields are alive
// and unchanged.
const CloudValue *CloudFieldReader::present(const QString &key) const
{
    const auto found = m_fields.constFind(key);
    if (found == m_fields.constEnd() || found.value().isNull())
        return nullptr;
    return &found.value();
}

// The value passed is the offending one, which for a string list is the element and not the whole
// array. A string read as a boolean gives: The field "x" holds a string where a boolean is
// expected.
void CloudFieldReader::mismatch(const QString &key, const CloudValue &value, const QString &expected)
{
    throw CloudDocumentsError(CloudDocumentsError::Code::Decoding,
                              QStringLiteral("The field \"%1\" holds a %2 where a %3 is expected.")
                                  .arg(key, CloudValue::typeName(value.type()), expected));
}

void CloudFieldReader::missing(const QString &key)
{
    throw CloudDocumentsError(CloudDocumentsError::Code::Decoding,
                              QStringLiteral("The required field \"%1\" is missing.").arg(key));
}

std::optional<QString> CloudFieldReader::optionalString(const QString &key) const
{
    const CloudValue *value = present(key);
    if (!value)
        return std::nullopt;
    if (value->type() != CloudValue::Type::String)
        mismatch(key, *value, QStringLiteral("string"));
    return value->toString();
}

std::optional<bool> CloudFieldReader::optionalBool(const QString &key) const
{
    const CloudValue *value = present(key);
    if (!value)
        return std::nullopt;
    if (value->type() != CloudValue::Type::Boolean)
        mismatch(key, *value, QStringLiteral("boolean"));
    return value->toBool();
}

std::optional<qint64> CloudFieldReader::optionalInteger(const QString &key) const
{
    const CloudValue *value = present(key);
    if (!value)
        return std::nullopt;
    if (value->type() == CloudValue::Type::Integer)
        return value->toInteger();
    if (value->type() == CloudValue::Type::Double) {
        const double number = value->toDouble();
        // Converting a double outside the qint64 range is undefined, so the bound stays just below
        // 2^63, about 9.22e18. Thus 3.0 reads as 3, while 3.5 and 1e19 fall through to the
        // mismatch; NaN fails the first comparison and infinity the second.
        if (std::trunc(number) == number && std::fabs(number) < 9.2e18)
            return qint64(number);
    }
    // The function may end here without a return because mismatch() is [[noreturn]].
    mismatch(key, *value, QStringLiteral("integer"));
}

std::optional<double> CloudFieldReader::optionalDouble(const QString &key) const
{
    const CloudValue *value = present(key);
    if (!value)
        return std::nullopt;
    if (value->type() == CloudValue::Type::Double)
        return value->toDouble();
    // Beyond 2^53 in magnitude an integer may be rounded to a neighbouring double.
    if (value->type() == CloudValue::Type::Integer)
        return double(value->toInteger());
    mismatch(key, *value, QStringLiteral("number"));
}

std::optional<CloudTimestamp> CloudFieldReader::optionalTimestamp(const QString &key) const
{
    const CloudValue *value = present(key);
    if (!value)
        return std::nullopt;
    if (value->type() != CloudValue::Type::Timestamp)
        mismatch(key, *value, QStringLiteral("timestamp"));
    return value->toTimestamp();
}

std::optional<QDateTime> CloudFieldReader::optionalDate(const QString &key) const
{
    const std::optional<CloudTimestamp> timestamp = optionalTimestamp(key);
    if (!timestamp)
        return std::nullopt;
    // Precision drops to milliseconds here; use optionalTimestamp() where the nanoseconds matter.
    return timestamp->toDate();
}

std::optional<QUuid> CloudFieldReader::optionalUuid(const QString &key) const
{
    const std::optional<QString> text = optionalString(key);
    if (!text)
        return std::nullopt;
    // Text that cannot be parsed gives a null UUID instead of an error, hence the isNull() test.
    const QUuid uuid = QUuid::fromString(*text);
    // fromString also takes braces; the document holds the bare 36-character form.
    if (uuid.isNull() || text->size() != 36)
        throw CloudDocumentsError(CloudDocumentsError::Code::Decoding,
                                  QStringLiteral("The field \"%1\" does not hold a UUID.").arg(key));
    return uuid;
}

std::optional<QList<QString>> CloudFieldReader::optionalStringList(const QString &key) const
{
    const std::optional<CloudValue::Array> array = optionalArray(key);
    if (!array)
        return std::nullopt;
    QList<QString> strings;
    strings.reserve(array->size());
    // One element of another type, null included, fails the whole list. An empty array gives an
    // empty list, which callers can tell from the nullopt of an absent field.
    for (const CloudValue &element : *array) {
        if (element.type() != CloudValue::Type::String)
            mismatch(key, element, QStringLiteral("string element"));
        strings.append(element.toString());
    }
    return strings;
}

std::optional<CloudValue::Map> CloudFieldReader::optionalMap(const QString &key) const
{
    const CloudValue *value = present(key);
    if (!value)
        return std::nullopt;
    if (value->type() != CloudValue::Type::Map)
        mismatch(key, *value, QStringLiteral("map"));
    return value->toMap();
}

std::optional<CloudValue::Array> CloudFieldReader::optionalArray(const QString &key) const
{
    const CloudValue *value = present(key);
    if (!value)
        return std::nullopt;
    if (value->type() != CloudValue::Type::Array)
        mismatch(key, *value, QStringLiteral("array"));
    return value->toArray();
}

// An empty string counts as present. A wrong type has already thrown inside optionalString(), so
// only absence is left to handle, and since missing() never returns, the dereference below it
// always has a value.
QString CloudFieldReader::requiredString(const QString &key) const
{
    const std::optional<QString> value = optionalString(key);
    if (!value)
        missing(key);
    return *value;
}

qint64 CloudFieldReader::requiredInteger(const QString &key) const
{
    const std::optional<qint64> value = optionalInteger(key);
    if (!value)
        missing(key);
    return *value;
}

} // namespace quillbox
