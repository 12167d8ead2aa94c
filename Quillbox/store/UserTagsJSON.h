#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quillbox {

// The stored form of a tag list: the compact JSON text of an array of strings.
class UserTagsJSON
{
public:
    // No tags when the text is absent or does not read as an array of strings; never an error.
    static std::optional<QList<QString>> decode(const std::optional<QString> &text);
    // No text for absent or empty tags: an empty list is never stored as "[]".
    static std::optional<QString> encode(const std::optional<QList<QString>> &tags);
};

} // namespace quillbox
