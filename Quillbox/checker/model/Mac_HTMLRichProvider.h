#pragma once

#include "Quillbox/checker/model/Mac_RichReplacementProvider.h"

namespace quillbox {

// For every application: an edited copy of the copied HTML, with the replacement where the copied
// text stood, so its tags (bold, links, ...) stay around it.
class Mac_HTMLRichProvider : public Mac_RichReplacementProvider
{
public:
    bool handles(const std::optional<QString> &appId) const override;
    bool writeReplacement(const QString &replacement, const QString &copiedText, Pasteboard &pasteboard) const override;

    // Decodes &nbsp; &lt; &gt; &quot; &#39; and, last, &amp; (so an escaped entity decodes one level).
    static QString decodeEntities(const QString &text);
    struct Edit {
        QString needle;
        QString replacement;
    };
    // The first occurrence of the needle outside tags replaced by the escaped replacement.
    static std::optional<QString> replaceInHTML(const QString &html, const Edit &edit);
};

} // namespace quillbox
