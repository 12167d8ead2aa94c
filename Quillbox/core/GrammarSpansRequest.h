#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quillbox {

class JsonEncoder;

// The body of "/v3/grammar" and "/v3/grammar/deep". context is written only when present.
struct GrammarSpansRequest {
    QString text;
    QString language;
    QString appLanguage;
    QStringList spellingHints;
    QStringList customRules;
    std::optional<QString> context;
    QString installationId;

    void encode(JsonEncoder &encoder) const;
    bool operator==(const GrammarSpansRequest &other) const = default;
};

} // namespace quillbox
