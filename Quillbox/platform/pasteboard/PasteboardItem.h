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
    // Whether an offered mark makes its item a secret: it reads "secret", or nothing could be read of
    // it (the owner refused it, handed it over empty or did not answer in time), which is taken as
    // secret too.
    static bool isSecretMark(const std::optional<QByteArray> &mark);
    // This item with the mark "secret": our own short-lived items (a fix pasted through the
    // clipboard), which clipboard managers are not to record.
    PasteboardItem markedSecret() const;
    // The item that offers the types, each read through read, which gives nothing for a type it
    // cannot read. A password manager's mark is read first: an item it marks secret, or whose mark
    // cannot be read, is read no further and gives nothing, as does an item with nothing to read.
    static std::optional<PasteboardItem>
    readUnlessSecret(const QStringList &types,
                     const std::function<std::optional<QByteArray>(const QString &type)> &read);

    bool operator==(const PasteboardItem &other) const = default;
};

} // namespace quillbox
