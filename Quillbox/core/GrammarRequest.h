#pragma once

#include <QString>

namespace quillbox {

class JsonEncoder;

// The body of "/v2/grammar".
struct GrammarRequest {
    QString text;
    QString language;
    QString installationId;

    void encode(JsonEncoder &encoder) const;

    bool operator==(const GrammarRequest &other) const = default;
};

} // namespace quillbox
