#pragma once

#include "Quillbox/platform/persistence/EntityDescription.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <optional>

namespace quillbox {

// The store's own identity of a row, independent of any attribute; 0 before insertion.
using ObjectId = qint64;

// One row of an entity in its stored form: texts as QString, numbers and dates as qint64,
// absent values as null. The typed accessors convert at the edge.
class Record
{
public:
    Record() = default;
    explicit Record(qsizetype columnCount);

    ObjectId objectId() const;
    void setObjectId(ObjectId objectId);

    qsizetype columnCount() const;
    const QVariant &stored(int column) const;
    void setStored(int column, QVariant value);

    std::optional<QString> text(int column) const;
    void setText(int column, const std::optional<QString> &value);
    std::optional<qint64> integer(int column) const;
    void setInteger(int column, std::optional<qint64> value);
    qint64 scalar(int column) const;
    void setScalar(int column, qint64 value);
    std::optional<QDateTime> date(int column) const;
    void setDate(int column, const std::optional<QDateTime> &value);
    std::optional<QUuid> uuid(int column) const;
    void setUuid(int column, const std::optional<QUuid> &value);
    std::optional<QUrl> url(int column) const;
    void setUrl(int column, const std::optional<QUrl> &value);

    // A value in its natural Qt type (QString, QUuid, QDateTime, QUrl, integers) in the form a
    // column of that type stores; null stays null.
    static QVariant storedForm(ColumnType type, const QVariant &value);
    static QString uuidText(const QUuid &uuid);

    bool operator==(const Record &other) const = default;

private:
    ObjectId m_objectId = 0;
    QList<QVariant> m_values;
};

} // namespace quillbox
