#include "Quillbox/core/WordService.h"

#include "Quillbox/core/MsftDictionaryLookup.h"
#include "Quillbox/core/TranslatedText.h"
#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/platform/concurrency/MainQueue.h"

namespace quillbox {

namespace {

void complete(WordService::Completion completion, WordService::Lookup lookup)
{
    MainQueue::post([completion = std::move(completion), lookup = std::move(lookup)] { completion(lookup); });
}

QCoro::Task<> lookUpAndComplete(MsftDictionaryLookup &lookup, QString text, QString targetCode,
                                std::optional<QString> sourceCode, WordService::Completion completion)
{
    auto running = lookup.lookup(std::move(text), std::move(targetCode), std::move(sourceCode));
    MsftDictionaryLookup::Result result = co_await running;
    complete(std::move(completion), {std::move(result.alternatives), !result.answered});
}

} // namespace

WordService::WordService(MsftDictionaryLookup &lookup)
    : m_lookup(lookup)
{
}

WordService &WordService::shared()
{
    static WordService service(MsftDictionaryLookup::shared());
    return service;
}

bool WordService::qualifies(const QString &trimmedSource, const std::optional<QString> &targetCode)
{
    return targetCode && !targetCode->isEmpty() && graphemeCount(trimmedSource) <= maximumLookupLength
        && !trimmedSource.contains(QLatin1Char('\n'));
}

void WordService::lookupAlternatives(const TranslatedText &text, Completion completion)
{
    const QString source = trimmedWhiteSpaceAndLineBreaks(text.source.text());
    const std::optional<QString> &targetCode = text.target.languageCode();
    if (!qualifies(source, targetCode)) {
        complete(std::move(completion), {});
        return;
    }
    // Runs on by itself; the completion is its only outcome.
    lookUpAndComplete(m_lookup, source, *targetCode, text.source.languageCode(), std::move(completion));
}

} // namespace quillbox
