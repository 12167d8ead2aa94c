#pragma once

#include <QJsonArray>
#include <QList>

namespace quillbox {

// A list of records, each encoded with its toJson(), as a JSON array.
template<typename Record>
QJsonArray toJsonArray(const QList<Record> &records)
{
    QJsonArray array;
    for (const Record &record : records)
        array.append(record.toJson());
    return array;
}

} // namespace quillbox
