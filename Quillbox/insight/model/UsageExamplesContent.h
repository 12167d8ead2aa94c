#pragma once

#include "Quillbox/core/WordAnalysis.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillbox {

// What the word-analysis card is fed, and what it makes of it: the finished analysis where it has
// something to say, else what has streamed so far. No text is trimmed.
struct UsageExamplesContent {
    std::optional<WordAnalysis> wordAnalysis;
    bool isLoading = false;
    QStringList streamingTranslations;
    QString streamingAnalysis;
    QStringList streamingMeanings;

    QString displayedAnalysis() const;
    QStringList displayedMeanings() const;
    // Loading, and nothing at all has arrived yet: not even a translation.
    bool isShowingPlaceholder() const;
};

} // namespace quillbox
