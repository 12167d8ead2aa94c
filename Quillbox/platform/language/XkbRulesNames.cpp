/*
 * Splits the raw property at its NULs and pairs layouts with variants by position, so both lists
 * keep the same length.
 */
#include "Quillbox/platform/language/XkbRulesNames.h"

namespace quillbox {

std::optional<XkbRulesNames> XkbRulesNames::parse(const QByteArray &property)
{
    QList<QByteArray> fields = property.split('\0');
    // Pads a short property so that at(0) to at(4) exist; the empty sixth field after a final NUL
    // is ignored.
    while (fields.size() < 5)
        fields.append(QByteArray());
    XkbRulesNames names;
    names.rules = QString::fromUtf8(fields.at(0));
    names.model = QString::fromUtf8(fields.at(1));
    for (const QString &layout : QString::fromUtf8(fields.at(2)).split(u','))
        names.layouts.append(layout.trimmed());
    const QStringList variants = QString::fromUtf8(fields.at(3)).split(u',');
    for (qsizetype i = 0; i < names.layouts.size(); ++i)
        names.variants.append(i < variants.size() ? variants.at(i).trimmed() : QString());
    names.options = QString::fromUtf8(fields.at(4));
    // An empty name in the list is no layout; drop it with its variant.
    for (qsizetype i = names.layouts.size() - 1; i >= 0; --i) {
        // Going from the back keeps the indexes still to visit valid after a removal.
        if (names.layouts.at(i).isEmpty()) {
            names.layouts.removeAt(i);
            names.variants.removeAt(i);
        }
    }
    if (names.layouts.isEmpty())
        return std::nullopt;
    return names;
}

} // namespace quillbox
