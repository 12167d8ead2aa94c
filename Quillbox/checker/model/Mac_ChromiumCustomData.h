#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace quillbox {

// Chromium's web custom data on the clipboard: a pickle of (type, value) string pairs. Integers are
// unsigned 32-bit little-endian; each string is its length in UTF-16 units, its UTF-16LE units and
// zero bytes up to the next multiple of 4.
class Mac_ChromiumCustomData
{
public:
    // The clipboard type Chromium and Electron read and write it under.
    static const QString &type();

    static QByteArray build(const QList<std::pair<QString, QString>> &pairs);
    // The value of the first entry that looks like a Quill delta. Clipboard bytes come from any
    // program: every length and count is checked against the bytes left, so nothing reads past them.
    static std::optional<QString> parse(const QByteArray &bytes);
};

} // namespace quillbox
