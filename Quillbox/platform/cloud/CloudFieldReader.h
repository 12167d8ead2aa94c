#pragma once

#include "Quillbox/platform/cloud/CloudValue.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

namespace quillbox {

// The reading half of the record mapping: typed reads of a document's fields. A missing field and
// a field holding null both read as absent; a field holding another type throws a
// CloudDocumentsError with the code Decoding, so the whole document fails to decode.
class CloudFieldReader
{
public:
    explicit CloudFieldReader(const CloudFields &fields);

    bool has(const QString &key) const;

    std::optional<QString> optionalString(const QString &key) const;
    std::optional<bool> optionalBool(const QString &key) const;
    // Integers, and doubles holding a whole value.
    std::optional<qint64> optionalInteger(const QString &key) const;
    // Doubles and integers.
    std::optional<double> optionalDouble(const QString &key) const;
    std::optional<CloudTimestamp> optionalTimestamp(const QString &key) const;
    std::optional<QDateTime> optionalDate(const QString &key) const;
    // A string holding a UUID's text.
    std::optional<QUuid> optionalUuid(const QString &key) const;
    std::optional<QList<QString>> optionalStringList(const QString &key) const;
    std::optional<CloudValue::Map> optionalMap(const QString &key) const;
    std::optional<CloudValue::Array> optionalArray(const QString &key) const;

    // As above, but absence throws too.
    QString requiredString(const QString &key) const;
    qint64 requiredInteger(const QString &key) const;

private:
    const CloudValue *present(const QString &key) const;
    [[noreturn]] static void mismatch(const QString &key, const CloudValue &value, const QString &expected);
    [[noreturn]] static void missing(const QString &key);

    const CloudFields &m_fields;
};

} // namespace quillbox
