#pragma once

#include <QList>
#include <QString>

namespace quillbox {

class JsonDecoder;

// One change the grammar rewrite made; only decoded.
struct GrammarChange {
    QString type;
    QString text;

    // The identity in user-interface lists: type, "-", text. Equal changes share one.
    QString id() const;

    static GrammarChange fromJson(const JsonDecoder &decoder);
    bool operator==(const GrammarChange &other) const = default;
};

// The answer of "/v2/grammar": the rewritten text and the changes made.
struct GrammarResponse {
    QString text;
    QList<GrammarChange> changes;

    static GrammarResponse fromJson(const JsonDecoder &decoder);
    bool operator==(const GrammarResponse &other) const = default;
};

} // namespace quillbox
