#pragma once

#include <QList>
#include <QString>

namespace quillbox {

class JsonDecoder;

// One recognised text of an image and its translation; both required.
struct ImageTranslateResponseItem {
    QString original;
    QString translated;

    static ImageTranslateResponseItem fromJson(const JsonDecoder &decoder);
    bool operator==(const ImageTranslateResponseItem &other) const = default;
};

// The answer of "/v1/translate-from-image".
struct ImageTranslateResponse {
    QList<ImageTranslateResponseItem> translations;

    static ImageTranslateResponse fromJson(const JsonDecoder &decoder);
    bool operator==(const ImageTranslateResponse &other) const = default;
};

} // namespace quillbox
