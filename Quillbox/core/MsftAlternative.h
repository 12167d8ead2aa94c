#pragma once

#include "Quillbox/core/MsftAlternativeItem.h"

#include <QJsonObject>
#include <QList>

namespace quillbox {

class JsonDecoder;

// One dictionary-lookup entry: the alternatives of one looked-up text. Stored with saved words
// as the JSON text of a list of entries.
struct MsftAlternative {
    QList<MsftAlternativeItem> translations;

    QJsonObject toJson() const;
    // "translations" is required.
    static MsftAlternative fromJson(const JsonDecoder &decoder);

    bool operator==(const MsftAlternative &) const = default;
};

size_t qHash(const MsftAlternative &alternative, size_t seed = 0);

} // namespace quillbox
