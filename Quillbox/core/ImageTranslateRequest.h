/*
 * Holds the texts to translate together and the one language they go to, and writes itself through
 * a JsonEncoder.
 */
#pragma once

#include <QString>
#include <QStringList>

namespace quillbox {

class JsonEncoder;

// The body of "/v1/translate-from-image".
struct ImageTranslateRequest {
    QStringList texts;
    QString toLanguage;
    QString installationId;

    void encode(JsonEncoder &encoder) const;
    bool operator==(const ImageTranslateRequest &other) const = default;
};

} // namespace quillbox
