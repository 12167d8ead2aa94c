/*
 * Forwards the checker's requests to the shared AIGatewayService, unpacking each SpansQuery into
 * the arguments of the matching call. It keeps no state of its own, and the caller's cancellation
 * token goes along with each request.
 */
#include "Quillbox/checker/model/CheckerGateway.h"

#include "Quillbox/core/AIGatewayService.h"

namespace quillbox {

namespace {

class AIGatewayCheckerGateway final : public CheckerGateway
{
public:
    QCoro::Task<std::optional<GrammarSpansResponse>> grammarSpans(SpansQuery query, CancellationToken token) override
    {
        // The context is not sent here, so filling it in for this pass has no effect.
        return AIGatewayService::shared().grammarSpans(query.text, query.language, query.appLanguage,
                                                       query.spellingHints, query.customRules, token);
    }
    QCoro::Task<std::optional<GrammarSpansResponse>> deepGrammarSpans(SpansQuery query,
                                                                      CancellationToken token) override
    {
        // Sends the context where the quick pass sends spelling hints; hints set in the query are
        // ignored.
        return AIGatewayService::shared().deepGrammarSpans(query.text, query.context, query.language, query.appLanguage,
                                                           query.customRules, token);
    }
    QCoro::Task<std::optional<QStringList>> localizeMessages(QStringList messages, QString appLanguage,
                                                             CancellationToken token) override
    {
        return AIGatewayService::shared().localizeMessages(messages, appLanguage, token);
    }
};

} // namespace

CheckerGateway::~CheckerGateway() = default;

CheckerGateway &CheckerGateway::standard()
{
    // One instance made on first use, which callers hold by reference and must not delete.
    static AIGatewayCheckerGateway gateway;
    return gateway;
}

} // namespace quillbox
