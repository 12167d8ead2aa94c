#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quillbox {

class JsonDecoder;

// One error of a grammar-spans answer: which appearance of original is meant (from 1), what is
// wrong and what replaces it. before and after, when present, help pick the appearance.
struct GrammarErrorSpan {
    QString type;
    QString message;
    QString original;
    qint64 occurrence = 0;
    QString suggestion;
    std::optional<QString> before;
    std::optional<QString> after;

    static GrammarErrorSpan fromJson(const JsonDecoder &decoder);
    bool operator==(const GrammarErrorSpan &other) const = default;
};

// The answer of "/v3/grammar" and "/v3/grammar/deep"; one bad span fails the whole answer.
struct GrammarSpansResponse {
    QString text;
    QList<GrammarErrorSpan> errors;

    static GrammarSpansResponse fromJson(const JsonDecoder &decoder);
    bool operator==(const GrammarSpansResponse &other) const = default;
};

} // namespace quillbox
