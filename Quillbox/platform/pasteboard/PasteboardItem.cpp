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
            existing = bytes;
            return;
        }
    }
    entries.append({type, bytes});
}

bool PasteboardItem::isSecret() const
{
    const std::optional<QByteArray> hint = data(QStringLiteral("x-kde-passwordManagerHint"));
    return hint && hint->trimmed() == "secret";
}

} // namespace quillbox
