#pragma once

#include "Quillbox/platform/cloud/CloudTimestamp.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <cstddef>
#include <optional>
#include <variant>

namespace quillbox {

// One value of a document field, typed as the database types it, plus the two write-only
// markers a write may carry (the server's time of the write, an increment of the stored number).
class CloudValue
{
public:
    enum class Type {
        Null,
        Boolean,
        Integer,
        Double,
        Timestamp,
        String,
        Bytes,
        Map,
        Array,
        ServerTimestamp,
        Increment
    };
    using Map = QMap<QString, CloudValue>;
    using Array = QList<CloudValue>;

    CloudValue();
    CloudValue(std::nullptr_t);
    CloudValue(bool value);
    CloudValue(int value);
    CloudValue(qint64 value);
    CloudValue(double value);
    CloudValue(CloudTimestamp value);
    CloudValue(QString value);
    CloudValue(const char *value);
    CloudValue(Map value);
    CloudValue(Array value);

    static CloudValue bytes(QByteArray value);
    // A timestamp field of that instant.
    static CloudValue timestamp(const QDateTime &date);
    // The field takes the time at which the write is committed.
    static CloudValue serverTimestamp();
    // The stored number grows by the amount; a missing or non-numeric field becomes the amount.
    static CloudValue increment(qint64 amount = 1);
    // Null when absent.
    template<typename T>
    static CloudValue optional(const std::optional<T> &value)
    {
        return value ? CloudValue(*value) : CloudValue();
    }
    static CloudValue stringList(const QList<QString> &values);

    Type type() const;
    bool isNull() const;
    // Server timestamps and increments are resolved by the database and never read back.
    bool isTransform() const;

    // Each accessor expects its own type; call type() first.
    bool toBool() const;
    qint64 toInteger() const;
    double toDouble() const;
    CloudTimestamp toTimestamp() const;
    const QString &toString() const;
    const QByteArray &toBytes() const;
    const Map &toMap() const;
    const Array &toArray() const;
    qint64 incrementAmount() const;

    // The bridge for nested records that have a JSON form: objects become maps, arrays arrays,
    // whole numbers integers, other numbers doubles. Timestamps go to JSON as
    // {"seconds":..,"nanoseconds":..} and bytes as base64 text; both only travel one way.
    static CloudValue fromJson(const QJsonValue &value);
    QJsonValue toJson() const;

    static QString typeName(Type type);

    bool operator==(const CloudValue &other) const;

private:
    struct ServerTimestampMarker {
        bool operator==(const ServerTimestampMarker &) const = default;
    };
    struct IncrementMarker {
        qint64 amount;
        bool operator==(const IncrementMarker &) const = default;
    };
    struct BytesValue {
        QByteArray data;
        bool operator==(const BytesValue &) const = default;
    };

    std::variant<std::nullptr_t, bool, qint64, double, CloudTimestamp, QString, BytesValue, Map, Array,
                 ServerTimestampMarker, IncrementMarker>
        m_value;
};

// The fields of one document, by field name.
using CloudFields = QMap<QString, CloudValue>;

} // namespace quillbox
