#pragma once

#include <QString>

#include <optional>

namespace quillbox {

// The pasteboard operations the translator and library windows share.
class Helper
{
public:
    static Helper &shared();

    std::optional<QString> pasteboardString() const;
    // Replaces the pasteboard's contents with the text.
    void copyString(const QString &text);

private:
    Helper() = default;
};

} // namespace quillbox
