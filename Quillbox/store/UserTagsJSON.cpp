/*
 * Converts a tag list to and from the JSON text kept in a word, with absence standing for both
 * unreadable text and an empty list.
 */
#include "Quillbox/store/UserTagsJSON.h"

#include "Quillbox/platform/network/JsonDecoder.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quillbox {

std::optional<QList<QString>> UserTagsJSON::decode(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    try {
        return JsonDecoder::decode<QList<QString>>(text->toUtf8());
    } catch (const JsonDecodingError &) {
        return std::nullopt;
    }
}

std::optional<QString> UserTagsJSON::encode(const std::optional<QList<QString>> &tags)
{
    // Tags a and b become ["a","b"], without spaces or line breaks.
    if (!tags || tags->isEmpty())
        return std::nullopt;
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(*tags)).toJson(QJsonDocument::Compact));
}

} // namespace quillbox
