#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace quillbox {

class JsonDecoder;

// One possible meaning of an analysed text. Like TranslationExample, its id is new on every
// construction and decoding and never stored.
struct PossibleMeaning {
    explicit PossibleMeaning(QString meaning, std::optional<QString> context = std::nullopt);

    QUuid id;
    QString meaning;
    std::optional<QString> context;

    // "context" is left out when absent, never written as null.
    QJsonObject toJson() const;
    static PossibleMeaning fromJson(const JsonDecoder &decoder);
};

} // namespace quillbox
