/*
 * Converts a saved word between the local Word, this struct and the field map of a cloud document,
 * leaving the shared fields to the base class. Analysis and alternatives are JSON text in the
 * struct but a map and an array in the document, so reading compacts structure to text and writing
 * parses the text back. The directions differ in strictness: a malformed structure in the document
 * throws, while unreadable local text is left out of the write.
 */
#include "Quillbox/store/CloudWord.h"

#include "Quillbox/core/MsftAlternative.h"
#include "Quillbox/core/TranslatedText.h"
#include "Quillbox/core/WordAnalysis.h"
#include "Quillbox/platform/cloud/CloudDocumentsError.h"
#include "Quillbox/platform/cloud/CloudFieldReader.h"
#include "Quillbox/platform/network/JsonDecoder.h"
#include "Quillbox/platform/network/JsonEncoding.h"
#include "Quillbox/store/Word.h"

#include <QJsonDocument>

namespace quillbox {

namespace {

// An absent word enters the key as an empty string, while an absent language code is handed on as
// absent.
QString keyOf(const std::optional<QString> &sourceCode, const std::optional<QString> &sourceWord,
              const std::optional<QString> &targetCode, const std::optional<QString> &targetWord)
{
    return TranslatedText::translationKey(sourceCode, sourceWord.value_or(QString()), targetCode,
                                          targetWord.value_or(QString()));
}

// A nested record read from the document: decoded strictly, then kept as its compact JSON text.
template<typename T>
T decodeNested(const QJsonValue &value, const QString &key)
{
    try {
        return JsonDecoder(value, key).as<T>();
    } catch (const JsonDecodingError &error) {
        // Rethrown as the exception type that fromFields promises for mistyped fields, so its
        // callers need to catch only one; the JSON error's description is kept in the message.
        throw CloudDocumentsError(
            CloudDocumentsError::Code::Decoding,
            QStringLiteral("The field \"%1\" does not hold the record: %2").arg(key, error.description()));
    }
}

// Missing and unreadable text both give nothing, so one damaged text does not keep the rest of the
// word from being written.
template<typename T>
std::optional<T> readStoredText(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    try {
        return JsonDecoder::decode<T>(text->toUtf8());
    } catch (const JsonDecodingError &) {
        return std::nullopt;
    }
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString compact(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

CloudValue dateValue(const std::optional<QDateTime> &date)
{
    return date ? CloudValue::timestamp(*date) : CloudValue();
}

} // namespace

CloudWord CloudWord::fromWord(const Word &word, const std::optional<QString> &authorId,
                              const std::optional<QDateTime> &deletedAt)
{
    CloudWord cloud;
    cloud.takeLocal(word, authorId, deletedAt);
    cloud.lastCheckedAt = word.lastCheckedAt;
    cloud.updatedAt = word.updatedAt;
    cloud.checkedTimes = word.checkedTimes;
    cloud.wordAnalysisJSON = word.wordAnalysisJSON;
    cloud.alternativesJSON = word.alternativesJSON;
    cloud.pkey = keyOf(word.sourceCode, word.sourceWord, word.targetCode, word.targetWord);
    return cloud;
}

CloudWord CloudWord::fromFields(const CloudFields &fields)
{
    const CloudFieldReader reader(fields);
    CloudWord cloud;
    cloud.readShared(reader);
    cloud.lastCheckedAt = reader.optionalDate(QStringLiteral("lastCheckedAt"));
    cloud.checkedTimes = reader.optionalInteger(QStringLiteral("checkedTimes"));
    cloud.updatedAt = reader.optionalDate(QStringLiteral("updatedAt"));

    // The structured field wins over the text key. The text kept is what WordAnalysis encodes
    // after decoding, not a copy of the document's map. Text from the fallback key is taken
    // without parsing, so a malformed one does not throw here and is only passed over later, in
    // toFields.
    if (const auto analysis = reader.optionalMap(QStringLiteral("wordAnalysis")))
        cloud.wordAnalysisJSON = compact(
            decodeNested<WordAnalysis>(CloudValue(*analysis).toJson(), QStringLiteral("wordAnalysis")).toJson());
    else
        cloud.wordAnalysisJSON = reader.optionalString(QStringLiteral("wordAnalysisJSON"));

    if (const auto alternatives = reader.optionalArray(QStringLiteral("alternatives")))
        cloud.alternativesJSON = compact(toJsonArray(
            decodeNested<QList<MsftAlternative>>(CloudValue(*alternatives).toJson(), QStringLiteral("alternatives"))));
    else
        cloud.alternativesJSON = reader.optionalString(QStringLiteral("alternativesJSON"));

    const std::optional<QString> pkey = reader.optionalString(QStringLiteral("pkey"));
    // A stored pkey is taken as it stands, even where it differs from the key of the four texts.
    // The computed one depends on readShared having filled those texts already.
    cloud.pkey = pkey ? *pkey : keyOf(cloud.sourceCode, cloud.sourceWord, cloud.targetCode, cloud.targetWord);
    return cloud;
}

CloudFields CloudWord::toFields() const
{
    CloudFields fields{
        {QStringLiteral("pkey"), pkey},
        {QStringLiteral("lastCheckedAt"), dateValue(lastCheckedAt)},
        {QStringLiteral("checkedTimes"), CloudValue::optional(checkedTimes)},
        {QStringLiteral("updatedAt"), dateValue(updatedAt)},
    };
    // Null matches the fields above: in a merge write, a value that is gone locally must overwrite
    // the old one in the document.
    writeShared(fields, Absent::Null);
    // Without readable text the key stays out of the map, so a merge leaves the document's own
    // analysis in place.
    if (const auto analysis = readStoredText<WordAnalysis>(wordAnalysisJSON))
        fields.insert(QStringLiteral("wordAnalysis"), CloudValue::fromJson(analysis->toJson()));
    if (const auto alternatives = readStoredText<QList<MsftAlternative>>(alternativesJSON))
        fields.insert(QStringLiteral("alternatives"), CloudValue::fromJson(toJsonArray(*alternatives)));
    return fields;
}

} // namespace quillbox
