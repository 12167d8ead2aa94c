#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace quillbox {

// One item of the pasteboard: every type it offers with that type's bytes, in the order offered.
struct PasteboardItem {
    QList<std::pair<QString, QByteArray>> entries;

    std::optional<QByteArray> data(const QString &type) const;
    void setData(const QString &type, const QByteArray &bytes);

    // The type by which a password manager marks a secret: it holds "secret".
    static constexpr auto secretMarkType = "x-kde-passwordManagerHint";
    // The item that offers the types, each read through read, which gives nothing for a type it
    // cannot read. A password manager's mark is read first: an item it marks secret is read no
    // further and gives nothing, as does an item with nothing to read.
    static std::optional<PasteboardItem>
    readUnlessSecret(const QStringList &types,
                     const std::function<std::optional<QByteArray>(const QString &type)> &read);

    bool operator==(const PasteboardItem &other) const = default;
};

} // namespace quillbox
