#pragma once

#include "Quillbox/platform/pasteboard/PasteboardItem.h"

#include <QString>

#include <optional>

namespace quillbox {

// The general pasteboard: the desktop's clipboard selection. The X11 clipboard holds one item, so
// items() gives at most one, carrying every type its owner offers. GUI thread only.
class Pasteboard
{
public:
    static Pasteboard &general();

    // The plain-text string on the pasteboard; nothing when it holds no text (an image only, say).
    std::optional<QString> string() const;
    void clearContents();
    void setString(const QString &text);

    // Raised on every change of the clipboard, ours and every other program's.
    quint64 changeCount() const { return m_changeCount; }
    // The data of one type; nothing when the pasteboard does not offer it.
    std::optional<QByteArray> data(const QString &type) const;
    // Every type with its bytes as they read now; empty when the pasteboard is empty.
    QList<PasteboardItem> items() const;
    // Replaces the contents with the items. X11 offers one item: a second one is dropped.
    void writeItems(const QList<PasteboardItem> &items);

private:
    Pasteboard();

    quint64 m_changeCount = 0;
};

} // namespace quillbox
