#pragma once

#include "Quillbox/core/PossibleMeaning.h"
#include "Quillbox/core/TranslationExample.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace quillbox {

class JsonDecoder;

// The whole analysis of one text; stored with a saved word as the UTF-8 JSON text of toJson().
struct WordAnalysis {
    QList<TranslationExample> translationExamples;
    QString wordAnalysis;
    QList<PossibleMeaning> possibleMeanings;

    QJsonObject toJson() const;
    // Compact UTF-8 JSON, the stored form.
    QByteArray toJsonText() const;
    // All three keys are required; a failing example or meaning fails the whole analysis.
    static WordAnalysis fromJson(const JsonDecoder &decoder);
    // The stored form read back: a missing text, or one that does not decode, is no analysis.
    static std::optional<WordAnalysis> fromStoredText(const std::optional<QString> &text);
};

} // namespace quillbox
