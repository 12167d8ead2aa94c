#pragma once

#include "Quillbox/core/MsftAlternativeBackItem.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace quillbox {

class JsonDecoder;

// One dictionary alternative translation.
struct MsftAlternativeItem {
    QString normalizedTarget;
    // The form to show.
    QString displayTarget;
    QString posTag;
    QList<MsftAlternativeBackItem> backTranslations;

    QJsonObject toJson() const;
    // Every key is required.
    static MsftAlternativeItem fromJson(const JsonDecoder &decoder);

    bool operator==(const MsftAlternativeItem &) const = default;
};

size_t qHash(const MsftAlternativeItem &item, size_t seed = 0);

} // namespace quillbox
