#pragma once

#include "Quillbox/platform/cloud/CloudValue.h"

#include <QJsonObject>
#include <QString>

namespace quillbox {

// The typed values of the Firestore REST protocol: {"integerValue": "12"}, {"timestampValue":
// "2024-05-01T10:00:00.123456789Z"}, {"mapValue": {"fields": {...}}} and so on.
namespace FirestoreJson {

// Transforms (server timestamps, increments) are no values; the caller sends them apart.
QJsonObject encode(const CloudValue &value);
QJsonObject encodeFields(const CloudFields &fields);
// Throws CloudDocumentsError (Decoding) for a value of no known type.
CloudValue decode(const QJsonObject &value);
CloudFields decodeFields(const QJsonObject &fields);

QString encodeTimestamp(const CloudTimestamp &timestamp);
// Throws CloudDocumentsError (Decoding) for text that is no RFC 3339 time of the years 0001 to 9999 UTC.
CloudTimestamp decodeTimestamp(const QString &text);

// A field name as a field path: plain identifiers as they are, anything else in backquotes.
QString fieldPath(const QString &field);

} // namespace FirestoreJson

} // namespace quillbox
