#pragma once

#include "Quillbox/checker/model/CheckerGateway.h"

namespace quillbox::bench {

// The gateway's answers without HTTP or credentials, given at once and counted: what is left of a
// check is the engine's own work alone.
class AnsweringGateway final : public CheckerGateway
{
public:
    AnsweringGateway(GrammarSpansResponse grammar, GrammarSpansResponse deep)
        : m_grammar(std::move(grammar))
        , m_deep(std::move(deep))
    {
    }

    QCoro::Task<std::optional<GrammarSpansResponse>> grammarSpans(SpansQuery, CancellationToken) override
    {
        ++grammarCalls;
        // A copy: QCoro moves from an lvalue of another type than the task's.
        co_return std::optional<GrammarSpansResponse>(m_grammar);
    }
    QCoro::Task<std::optional<GrammarSpansResponse>> deepGrammarSpans(SpansQuery, CancellationToken) override
    {
        ++deepCalls;
        co_return std::optional<GrammarSpansResponse>(m_deep);
    }
    QCoro::Task<std::optional<QStringList>> localizeMessages(QStringList, QString, CancellationToken) override
    {
        co_return std::nullopt;
    }

    int grammarCalls = 0;
    int deepCalls = 0;

private:
    GrammarSpansResponse m_grammar;
    GrammarSpansResponse m_deep;
};

} // namespace quillbox::bench
