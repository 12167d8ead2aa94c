#pragma once

#include "Quillbox/checker/model/ResolvedGrammarSpan.h"
#include "Quillbox/platform/accessibility/Mac_AXElement.h"
#include "Quillbox/platform/concurrency/CancellationToken.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillbox {

class CheckerGateway;
class Mac_CheckCache;
class Mac_CheckerEngine;

// The translation of a shown result's messages: those of the text's cached spans that are not written
// in the program's language go to the gateway in one request, and the result is cached and shown again
// with their translations, while its text is still the engine's newest and in the field. GUI thread only.
class MessageLocalization
{
public:
    // The spans whose message wants translating, by index, with their messages in the same order.
    struct Marked {
        QList<qsizetype> indexes;
        QStringList messages;
    };

    // The spans with a message not in the language of the code; each message is judged once.
    static Marked markedMessages(const QList<ResolvedGrammarSpan> &spans, const QString &languageCode);
    // The spans with the translations in place of the marked messages, a blank one leaving its message
    // as it was; none when no message changed.
    static std::optional<QList<ResolvedGrammarSpan>> translated(QList<ResolvedGrammarSpan> spans, const Marked &marked,
                                                                const QStringList &translations);
    // The body of the engine's localisation task, started by it for the text's result.
    static QCoro::Task<> localizeMessages(QPointer<Mac_CheckerEngine> engine, CheckerGateway &gateway,
                                          Mac_CheckCache &cache, QString text, Mac_AXElement element,
                                          quint64 generation, CancellationToken token);
};

} // namespace quillbox
