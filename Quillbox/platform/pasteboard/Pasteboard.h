#pragma once

#include <QString>

#include <optional>

namespace quillbox {

// The general pasteboard: the desktop's clipboard selection.
class Pasteboard
{
public:
    static Pasteboard &general();

    // The plain-text string on the pasteboard; nothing when it holds no text (an image only, say).
    std::optional<QString> string() const;
    void clearContents();
    void setString(const QString &text);

private:
    Pasteboard() = default;
};

} // namespace quillbox
