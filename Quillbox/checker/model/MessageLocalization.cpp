/*
 * Picks the cached messages that need translating, sends them to the gateway and folds the answers
 * back into the spans. The steps are joined by position: markedMessages records indexes into the
 * span list, and translated applies them to a copy of that same list. localizeMessages reads the
 * cache before it suspends, and writes the cache and the display only after the engine, the token
 * and the generation have been checked again.
 */
#include "Quillbox/checker/model/MessageLocalization.h"

#include "Quillbox/checker/model/CheckerGateway.h"
#include "Quillbox/checker/model/CheckerLanguageDetection.h"
#include "Quillbox/checker/model/Mac_CheckCache.h"
#include "Quillbox/checker/model/Mac_CheckerEngine.h"
#include "Quillbox/core/UnicodeText.h"

#include <QHash>

namespace quillbox {

MessageLocalization::Marked MessageLocalization::markedMessages(const QList<ResolvedGrammarSpan> &spans,
                                                                const QString &languageCode)
{
    Marked marked;
    // A long field repeats its messages: each is judged once.
    QHash<QString, bool> needed;
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const QString &message = spans.at(i).message;
        if (message.isEmpty())
            continue;
        auto found = needed.constFind(message);
        if (found == needed.cend())
            found = needed.insert(message, messageNeedsLocalization(message, languageCode));
        // Index and message are appended together, so entry j of both lists belongs to one span. A
        // repeated message is listed each time: if spans 0 and 2 share one, the indexes are 0 and
        // 2 and the message appears twice.
        if (*found) {
            marked.indexes.append(i);
            marked.messages.append(message);
        }
    }
    return marked;
}

std::optional<QList<ResolvedGrammarSpan>>
MessageLocalization::translated(QList<ResolvedGrammarSpan> spans, const Marked &marked, const QStringList &translations)
{
    bool changed = false;
    // The shorter list ends the walk, so spans without a translation keep their message.
    for (qsizetype j = 0; j < marked.indexes.size() && j < translations.size(); ++j) {
        ResolvedGrammarSpan &span = spans[marked.indexes.at(j)];
        const QString &message = translations.at(j);
        if (!trimmedWhiteSpaceAndLineBreaks(message).isEmpty() && message != span.message) {
            span.message = message;
            changed = true;
        }
    }
    if (!changed)
        return std::nullopt;
    return spans;
}

QCoro::Task<> MessageLocalization::localizeMessages(QPointer<Mac_CheckerEngine> engine, CheckerGateway &gateway,
                                                    Mac_CheckCache &cache, QString text, Mac_AXElement element,
                                                    quint64 generation, CancellationToken token)
{
    if (!engine)
        co_return;
    // Held by value across the await, so the marked indexes still fit this list even if the cache
    // entry changes meanwhile.
    const std::optional<QList<ResolvedGrammarSpan>> cached = cache.lookup(text);
    if (!cached)
        co_return;
    const QString appCode = appLanguageCode();
    const Marked marked = markedMessages(*cached, appCode);
    if (marked.indexes.isEmpty())
        co_return;
    QCoro::Task<std::optional<QStringList>> request
        = gateway.localizeMessages(marked.messages, englishLanguageName(appCode), token);
    const std::optional<QStringList> translations = co_await std::move(request);
    // Translations are matched by position alone, so a reply with two entries for three messages
    // is dropped whole.
    if (!engine || !translations || translations->size() != marked.indexes.size())
        co_return;
    if (token.isCancelled() || !engine->isStillCurrent(generation, text))
        co_return;
    const std::optional<QList<ResolvedGrammarSpan>> spans = translated(*cached, marked, *translations);
    if (!spans)
        co_return;
    // Stored before the test for something to show, so the translations are kept even when
    // spansToShow leaves nothing.
    cache.insert(*spans, text);
    const QList<ResolvedGrammarSpan> shown = engine->spansToShow(*spans, element, text);
    if (shown.isEmpty())
        co_return;
    engine->showFindings({element, text, shown, false});
    engine->publishStatus(Mac_CheckerStatus::issues(int(shown.size())), element);
}

} // namespace quillbox
