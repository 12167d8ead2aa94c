#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

namespace quillbox {

class JsonDecoder;

// One example translation of an analysed text. The id only tells list rows apart: every
// construction, decoding included, makes a new one, and it is never stored.
struct TranslationExample {
    TranslationExample(QString original, QString translation);

    QUuid id;
    QString original;
    QString translation;

    QJsonObject toJson() const;
    static TranslationExample fromJson(const JsonDecoder &decoder);
};

} // namespace quillbox
