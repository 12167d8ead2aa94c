#pragma once

#include "Quillbox/core/GrammarSpansResponse.h"
#include "Quillbox/platform/concurrency/CancellationToken.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

namespace quillbox {

// The gateway's three grammar-span calls as the checker engine makes them. Every failure gives
// none; a cancelled token ends the request. The standard one is AIGatewayService::shared().
class CheckerGateway
{
public:
    struct SpansQuery {
        // The sentence, untrimmed.
        QString text;
        // The text before it; only the deep pass sends one.
        QString context;
        // English language names ("English").
        QString language;
        QString appLanguage;
        QStringList spellingHints;
        QStringList customRules;
    };

    virtual ~CheckerGateway();

    static CheckerGateway &standard();

    virtual QCoro::Task<std::optional<GrammarSpansResponse>> grammarSpans(SpansQuery query, CancellationToken token)
        = 0;
    virtual QCoro::Task<std::optional<GrammarSpansResponse>> deepGrammarSpans(SpansQuery query, CancellationToken token)
        = 0;
    virtual QCoro::Task<std::optional<QStringList>> localizeMessages(QStringList messages, QString appLanguage,
                                                                     CancellationToken token)
        = 0;
};

} // namespace quillbox
