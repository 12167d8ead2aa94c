#pragma once

#include "Quillbox/core/AIGatewayTranslationClient.h"
#include "Quillbox/core/AIGatewayWordAnalysisClient.h"
#include "Quillbox/platform/concurrency/AsyncStream.h"

#include <QString>

#include <optional>

namespace quillbox {

class InstallationIdentity;

// Turns a translation request into a stream of growing translations and a short text with its
// translation into a stream of word-analysis updates, from the AI gateway's streamed endpoints.
// Producers run on the GUI thread, so every update arrives there; any number of streams may run.
// Each update holds everything so far, so a stream keeps only its newest unread one: a consumer
// that falls behind a burst of deltas gets the latest text, and always the last.
// A consumer that stops iterating stops the producer and the network reading.
class TranslationWorkflowService
{
public:
    struct TranslationStreamUpdate {
        // Every delta so far, joined in order.
        QString translatedText;
        // The source code the stream was started with; absent when it was left to detection.
        std::optional<QString> detectedSourceLanguage;

        bool operator==(const TranslationStreamUpdate &other) const = default;
    };

    struct AnalysisStreamUpdate {
        // The parse of rawText.
        AIGatewayWordAnalysisClient::Response response;
        // Every delta so far, joined in order.
        QString rawText;

        bool operator==(const AnalysisStreamUpdate &other) const = default;
    };

    explicit TranslationWorkflowService(InstallationIdentity &identity);

    // Over InstallationIdentity::shared().
    static TranslationWorkflowService &shared();

    // Ends normally only after at least one update with a non-blank text; an answer with nothing
    // but white space ends with AIGatewayError::invalidResponse. The source code's display name
    // (or "Unknown") is sent as the source language.
    AsyncStream<TranslationStreamUpdate> translationStream(const QString &text,
                                                           const std::optional<QString> &sourceLanguageCode,
                                                           const QString &targetLanguageName, const QString &tone);

    // Ends normally with no update when either text is not eligible (no request is made).
    AsyncStream<AnalysisStreamUpdate> analysisStream(const QString &word, const QString &translation,
                                                     const QString &sourceLanguageName,
                                                     const QString &targetLanguageName);

    // The first of the program's preferred user-interface languages, else the locale's language, else "en".
    static QString appLanguage();

private:
    InstallationIdentity &m_identity;
    AIGatewayTranslationClient m_gatewayClient;
    AIGatewayWordAnalysisClient m_wordAnalysisClient;
};

// True when the text, trimmed of white space and line breaks, is not empty, is at most 200
// characters as the user perceives them, and has at most 25 words (split at spaces and tabs only).
bool isEligibleForWordAnalysis(const QString &text);

} // namespace quillbox
