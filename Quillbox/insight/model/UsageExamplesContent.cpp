/*
 * Picks, for the analysis and the meanings separately, between the finished result and the
 * streamed one, so one can be final while the other is still what has streamed.
 */
#include "Quillbox/insight/model/UsageExamplesContent.h"

namespace quillbox {

QString UsageExamplesContent::displayedAnalysis() const
{
    // The parser's text for a stream that carried no analysis.
    static const QString notAvailable = QStringLiteral("Analysis not available");
    if (wordAnalysis && !wordAnalysis->wordAnalysis.isEmpty() && wordAnalysis->wordAnalysis != notAvailable)
        return wordAnalysis->wordAnalysis;
    return streamingAnalysis;
}

QStringList UsageExamplesContent::displayedMeanings() const
{
    if (!wordAnalysis || wordAnalysis->possibleMeanings.isEmpty())
        return streamingMeanings;
    QStringList meanings;
    for (const PossibleMeaning &meaning : wordAnalysis->possibleMeanings)
        meanings.append(meaning.meaning);
    return meanings;
}

bool UsageExamplesContent::isShowingPlaceholder() const
{
    // Goes through the displayed values, so a finished analysis holding only the fallback text
    // still counts as empty.
    return isLoading && displayedAnalysis().isEmpty() && displayedMeanings().isEmpty()
        && streamingTranslations.isEmpty();
}

} // namespace quillbox
