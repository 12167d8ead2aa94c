/*
 * Turns text into one bounded, escaped line in a single pass. The cut is made on the raw text and
 * only what is kept is escaped, so the result can be longer than maximumLength.
 */
#include "Quillbox/platform/network/ServerText.h"

#include <algorithm>

namespace quillbox::ServerText {

QString forLog(const QString &text)
{
    qsizetype length = std::min(text.size(), maximumLength);
    // A character outside the basic plane is not cut in two.
    if (length < text.size() && length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    QString escaped;
    escaped.reserve(length + 8);
    for (qsizetype index = 0; index < length; ++index) {
        const char16_t character = text.at(index).unicode();
        switch (character) {
        case u'\n':
            escaped += QLatin1String("\\n");
            break;
        case u'\r':
            escaped += QLatin1String("\\r");
            break;
        case u'\t':
            escaped += QLatin1String("\\t");
            break;
        // Escaping the backslash itself keeps a real line break, shown as \n, distinct from a
        // backslash followed by the letter n in the text.
        case u'\\':
            escaped += QLatin1String("\\\\");
            break;
        default:
            // C0 and C1 controls, DEL, and the line and paragraph separators.
            if (character < 0x20 || (character >= 0x7f && character < 0xa0) || character == 0x2028
                || character == 0x2029)
                escaped += QStringLiteral("\\u%1").arg(uint(character), 4, 16, QLatin1Char('0'));
            else
                escaped += QChar(character);
        }
    }
    // Compared with the raw size, as escapes lengthen the result: 200 characters get no ellipsis,
    // 201 do.
    if (length < text.size())
        escaped += QChar(0x2026);
    return escaped;
}

} // namespace quillbox::ServerText
