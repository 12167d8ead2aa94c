/*
 * Carries a translation request's strings to the encoder.
 */
#pragma once

#include <QString>

namespace quillbox {

class JsonEncoder;

// The body of "/v2/translate/stream".
struct TranslateRequest {
    QString text;
    QString fromLanguage;
    QString toLanguage;
    QString translationStyle;
    // Empty until the producer has the gateway credentials, then filled in.
    QString installationId;

    void encode(JsonEncoder &encoder) const;

    bool operator==(const TranslateRequest &other) const = default;
};

} // namespace quillbox
