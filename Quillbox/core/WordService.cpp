#include "Quillbox/core/WordService.h"

#include "Quillbox/core/MsftDictionaryLookup.h"
#include "Quillbox/core/TranslatedText.h"
#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/platform/concurrency/NextEventLoopTurn.h"

namespace quillbox {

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

QCoro::Task<WordService::Lookup> WordService::lookupAlternatives(TranslatedText text)
{
    const QString source = trimmedWhiteSpaceAndLineBreaks(text.source.text());
    const std::optional<QString> targetCode = text.target.languageCode();
    Lookup outcome;
    bool answeredLater = false;
    if (qualifies(source, targetCode)) {
        auto running = m_lookup.lookup(source, *targetCode, text.source.languageCode());
        answeredLater = !running.isReady();
        MsftDictionaryLookup::Result result = co_await running;
        outcome = {std::move(result.alternatives), !result.answered};
    }
    // A lookup without a request, or one that ends at once, still reaches the caller on a fresh stack.
    // One that was answered later is on one already, and goes on without waiting for a turn that may
    // never come once the program ends.
    if (!answeredLater)
        co_await NextEventLoopTurn();
    co_return outcome;
}

} // namespace quillbox
