/*
 * Keeps an item's types in a flat list searched by name, and builds an item through a read
 * function the caller supplies. The secret mark gates that build: it is fetched before the other
 * types and can end the read with nothing. A type whose read fails is left out, so the item may
 * hold fewer types than were offered.
 */
#include "Quillbox/platform/pasteboard/PasteboardItem.h"

namespace quillbox {

std::optional<QByteArray> PasteboardItem::data(const QString &type) const
{
    for (const auto &[name, bytes] : entries) {
        if (name == type)
            return bytes;
    }
    return std::nullopt;
}

void PasteboardItem::setData(const QString &type, const QByteArray &bytes)
{
    for (auto &[name, existing] : entries) {
        if (name == type) {
            // Replacing in place keeps the type's position in the offered order.
            existing = bytes;
            return;
        }
    }
    entries.append({type, bytes});
}

bool PasteboardItem::isSecretMark(const std::optional<QByteArray> &mark)
{
    // Surrounding whitespace is ignored: "secret" with a trailing newline still counts.
    return !mark || mark->trimmed().isEmpty() || mark->trimmed() == "secret";
}

PasteboardItem PasteboardItem::markedSecret() const
{
    PasteboardItem marked = *this;
    marked.setData(QString::fromLatin1(secretMarkType), QByteArrayLiteral("secret"));
    return marked;
}

std::optional<PasteboardItem>
PasteboardItem::readUnlessSecret(const QStringList &types,
                                 const std::function<std::optional<QByteArray>(const QString &type)> &read)
{
    const QString markType = QString::fromLatin1(secretMarkType);
    std::optional<QByteArray> mark;
    if (types.contains(markType)) {
        mark = read(markType);
        if (isSecretMark(mark))
            return std::nullopt;
    }
    PasteboardItem item;
    for (const QString &type : types) {
        // The bytes already fetched for the mark are reused, so it is read just once.
        std::optional<QByteArray> bytes = type == markType ? mark : read(type);
        if (bytes)
            item.entries.append({type, std::move(*bytes)});
    }
    if (item.entries.isEmpty())
        return std::nullopt;
    return item;
}

} // namespace quillbox
