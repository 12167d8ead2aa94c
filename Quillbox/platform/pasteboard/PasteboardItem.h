#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace quillbox {

// One item of the pasteboard: every type it offers with that type's bytes, in the order offered.
struct PasteboardItem {
    QList<std::pair<QString, QByteArray>> entries;

    std::optional<QByteArray> data(const QString &type) const;
    void setData(const QString &type, const QByteArray &bytes);
    // Marked by a password manager as a secret ("x-kde-passwordManagerHint" holding "secret").
    bool isSecret() const;

    bool operator==(const PasteboardItem &other) const = default;
};

} // namespace quillbox
