#pragma once

#include <QJsonObject>
#include <QString>

namespace quillbox {

class JsonDecoder;

// One back-translation of a dictionary alternative into the source language.
struct MsftAlternativeBackItem {
    QString normalizedText;
    QString displayText;
    qint64 numExamples = 0;
    qint64 frequencyCount = 0;

    QJsonObject toJson() const;
    // Every key is required.
    static MsftAlternativeBackItem fromJson(const JsonDecoder &decoder);

    bool operator==(const MsftAlternativeBackItem &) const = default;
};

size_t qHash(const MsftAlternativeBackItem &item, size_t seed = 0);

} // namespace quillbox
