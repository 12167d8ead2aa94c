/*
 * Turns a word analysis into compact JSON text for storing and reads it back, so toJson and
 * fromJson must agree on the key names.
 */
#include "Quillbox/core/WordAnalysis.h"

#include "Quillbox/platform/network/JsonDecoder.h"
#include "Quillbox/platform/network/JsonEncoding.h"

#include <QJsonDocument>

namespace quillbox {

QJsonObject WordAnalysis::toJson() const
{
    return {{QStringLiteral("translationExamples"), toJsonArray(translationExamples)},
            {QStringLiteral("wordAnalysis"), wordAnalysis},
            {QStringLiteral("possibleMeanings"), toJsonArray(possibleMeanings)}};
}

QByteArray WordAnalysis::toJsonText() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

WordAnalysis WordAnalysis::fromJson(const JsonDecoder &decoder)
{
    // The braces fill the members in the order the struct declares them, so a change of that order
    // has to be made here too.
    return {decoder.required<QList<TranslationExample>>(QStringLiteral("translationExamples")),
            decoder.required<QString>(QStringLiteral("wordAnalysis")),
            decoder.required<QList<PossibleMeaning>>(QStringLiteral("possibleMeanings"))};
}

std::optional<WordAnalysis> WordAnalysis::fromStoredText(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // Only a decoding error becomes an absent analysis; other exceptions pass on to the caller.
    try {
        return JsonDecoder::decode<WordAnalysis>(text->toUtf8());
    } catch (const JsonDecodingError &) {
        return std::nullopt;
    }
}

} // namespace quillbox
