/*
 * Tests the trimmed text for two plain address markers before trying one pattern for dotted names.
 */
#include "Quillbox/checker/model/LooksLikeURL.h"

#include "Quillbox/core/UnicodeText.h"

#include <QRegularExpression>

namespace quillbox {

bool looksLikeURL(const QString &text)
{
    const QString trimmed = trimmedWhiteSpaceAndLineBreaks(text);
    if (trimmed.isEmpty() || trimmed.contains(u' ') || trimmed.contains(u'\n'))
        return false;
    if (trimmed.contains(QStringLiteral("://")) || trimmed.startsWith(QStringLiteral("www.")))
        return true;
    // "notes.txt" matches, while "3.14" does not, because its ending has no letters.
    static const QRegularExpression dottedName(QStringLiteral("^[^\\s/]+\\.[a-zA-Z]{2,}([/:?#].*)?$"));
    return dottedName.match(trimmed).hasMatch();
}

} // namespace quillbox
