/*
 * Carries the text, its translation, the language names and the installation identifier to the
 * encoder.
 */
#pragma once

#include <QString>

namespace quillbox {

class JsonEncoder;

// The body of "/v1/word-analysis".
struct WordAnalysisRequest {
    QString word;
    QString translation;
    QString sourceLanguage;
    QString targetLanguage;
    // Filled from TranslationWorkflowService::appLanguage().
    QString appLanguage;
    QString installationId;

    void encode(JsonEncoder &encoder) const;

    bool operator==(const WordAnalysisRequest &other) const = default;
};

} // namespace quillbox
