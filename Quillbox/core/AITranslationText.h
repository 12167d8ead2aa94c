#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace quillbox {

class JsonDecoder;

// One text found in an image, with its translation.
struct AITranslationText {
    QString original;
    std::optional<QString> translated;

    // "translated" is left out when absent, never written as null.
    QJsonObject toJson() const;
    // "original" is required; a missing or null "translated" reads as absent.
    static AITranslationText fromJson(const JsonDecoder &decoder);
};

} // namespace quillbox
