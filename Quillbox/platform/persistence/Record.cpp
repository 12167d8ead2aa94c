/*
 * Holds a row as a list of QVariants by column index and converts between that stored form and
 * Qt's types. The getters for dates, UUIDs and URLs build on integer() and text(), so a null
 * column comes back as nullopt through them too. The matching setters go through storedForm(),
 * which keeps one definition of how a typed value is stored. Column indexes are not checked here:
 * they must lie below the count given to the constructor, and a default-constructed record has no
 * columns at all.
 */
#include "Quillbox/platform/persistence/Record.h"

#include <QTimeZone>

namespace quillbox {

Record::Record(qsizetype columnCount)
    : m_values(columnCount)
{
}

ObjectId Record::objectId() const
{
    return m_objectId;
}

void Record::setObjectId(ObjectId objectId)
{
    m_objectId = objectId;
}

qsizetype Record::columnCount() const
{
    return m_values.size();
}

const QVariant &Record::stored(int column) const
{
    return m_values.at(column);
}

void Record::setStored(int column, QVariant value)
{
    m_values[column] = std::move(value);
}

std::optional<QString> Record::text(int column) const
{
    const QVariant &value = m_values.at(column);
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}

void Record::setText(int column, const std::optional<QString> &value)
{
    if (!value)
        m_values[column] = QVariant();
    else // A null QString would be written as NULL; an empty text is not an absent one.
        m_values[column] = value->isNull() ? QVariant(QStringLiteral("")) : QVariant(*value);
}

std::optional<qint64> Record::integer(int column) const
{
    const QVariant &value = m_values.at(column);
    if (value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

void Record::setInteger(int column, std::optional<qint64> value)
{
    m_values[column] = value ? QVariant(*value) : QVariant();
}

qint64 Record::scalar(int column) const
{
    // Null reads as 0 here, where integer() would return nullopt, so this suits columns for which
    // absent and zero mean the same.
    return m_values.at(column).toLongLong();
}

void Record::setScalar(int column, qint64 value)
{
    m_values[column] = QVariant(value);
}

std::optional<QDateTime> Record::date(int column) const
{
    const std::optional<qint64> milliseconds = integer(column);
    if (!milliseconds)
        return std::nullopt;
    // The stored number carries no time zone, so the result is given in UTC: 1000 becomes
    // 1970-01-01 00:00:01 UTC.
    return QDateTime::fromMSecsSinceEpoch(*milliseconds, QTimeZone::utc());
}

void Record::setDate(int column, const std::optional<QDateTime> &value)
{
    m_values[column] = storedForm(ColumnType::Date, value ? QVariant(*value) : QVariant());
}

std::optional<QUuid> Record::uuid(int column) const
{
    const std::optional<QString> stored = text(column);
    if (!stored)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(*stored);
    // Text that does not parse gives a null QUuid, so a malformed value reads as absent, just like
    // a null column.
    if (uuid.isNull())
        return std::nullopt;
    return uuid;
}

void Record::setUuid(int column, const std::optional<QUuid> &value)
{
    m_values[column] = storedForm(ColumnType::Uuid, value ? QVariant(*value) : QVariant());
}

std::optional<QUrl> Record::url(int column) const
{
    const std::optional<QString> stored = text(column);
    if (!stored)
        return std::nullopt;
    return QUrl(*stored);
}

void Record::setUrl(int column, const std::optional<QUrl> &value)
{
    m_values[column] = storedForm(ColumnType::Url, value ? QVariant(*value) : QVariant());
}

QString Record::uuidText(const QUuid &uuid)
{
    // Upper case without braces is the one stored spelling. storedForm() upper-cases UUIDs given
    // as text as well, so that both forms compare equal as strings.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QVariant Record::storedForm(ColumnType type, const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (type) {
    case ColumnType::Text: {
        const QString text = value.toString();
        return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
    }
    case ColumnType::Integer:
    case ColumnType::Scalar:
    case ColumnType::Reference:
        return value.toLongLong();
    case ColumnType::Date: {
        const QDateTime date = value.toDateTime();
        // An invalid date has no instant to store and becomes null.
        return date.isValid() ? QVariant(date.toMSecsSinceEpoch()) : QVariant();
    }
    case ColumnType::Uuid:
        // Text is upper-cased but not parsed, so braces or malformed input stay in the value.
        return value.typeId() == QMetaType::QUuid ? uuidText(value.toUuid()) : value.toString().toUpper();
    case ColumnType::Url:
        // A QUrl is stored percent-encoded, a space in its path becoming %20, while text is kept
        // as given.
        return value.typeId() == QMetaType::QUrl ? value.toUrl().toString(QUrl::FullyEncoded) : value.toString();
    }
    return {};
}

} // namespace quillbox
