#pragma once

#include "Quillbox/core/TranslatedText.h"
#include "Quillbox/core/WordAnalysis.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillbox {

// What the translator's view model exposes to receive translation and word-analysis results.
class TranslateOutcomeReceiver
{
public:
    virtual ~TranslateOutcomeReceiver() = default;

    // The translation being edited and shown.
    virtual TranslatedText translatedText() const = 0;
    virtual void setTranslatedText(const TranslatedText &translatedText) = 0;
    // The localised description of the last failure; empty when there is none.
    virtual QString translateError() const = 0;
    virtual void setTranslateError(const QString &translateError) = 0;
    // From the start of a translation until it finishes, fails or is cancelled.
    virtual bool isTranslateInProgress() const = 0;
    virtual void setIsTranslateInProgress(bool isTranslateInProgress) = 0;
    // The sections of a word analysis while it streams.
    virtual QStringList streamingTranslations() const = 0;
    virtual void setStreamingTranslations(const QStringList &streamingTranslations) = 0;
    virtual QString streamingAnalysis() const = 0;
    virtual void setStreamingAnalysis(const QString &streamingAnalysis) = 0;
    virtual QStringList streamingMeanings() const = 0;
    virtual void setStreamingMeanings(const QStringList &streamingMeanings) = 0;
    // The finished word analysis.
    virtual std::optional<WordAnalysis> wordAnalysis() const = 0;
    virtual void setWordAnalysis(const std::optional<WordAnalysis> &wordAnalysis) = 0;
    virtual bool isWordAnalysisLoading() const = 0;
    virtual void setIsWordAnalysisLoading(bool isWordAnalysisLoading) = 0;
};

} // namespace quillbox
