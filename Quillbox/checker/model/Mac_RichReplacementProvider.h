#pragma once

#include <QString>

#include <optional>

namespace quillbox {

class Pasteboard;

// Rewrites what the other application copied for the selection with the replacement in its place,
// in the same rich flavour, so the paste keeps the formatting of the text it replaces.
class Mac_RichReplacementProvider
{
public:
    virtual ~Mac_RichReplacementProvider();

    // Whether this provider serves the application with that id.
    virtual bool handles(const std::optional<QString> &appId) const = 0;
    // Writes the pasteboard and answers true, or leaves it untouched and answers false.
    virtual bool writeReplacement(const QString &replacement, const QString &copiedText,
                                  Pasteboard &pasteboard) const = 0;
};

} // namespace quillbox
