#pragma once

#include "Quillbox/platform/pasteboard/PasteboardItem.h"
#include "Quillbox/platform/pasteboard/PasteboardRead.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace quillbox {

class X11SelectionRequests;

// The general pasteboard: the desktop's clipboard selection. The X11 clipboard holds one item, so
// items() gives at most one, carrying every type its owner offers. GUI thread only.
class Pasteboard : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Pasteboard)

public:
    static Pasteboard &general();
    ~Pasteboard() override;

    // The plain-text string on the pasteboard; nothing when it holds no text (an image only, say), or
    // holds an item a password manager marked secret (PasteboardItem::isSecretMark).
    std::optional<QString> string() const;
    void clearContents();
    void setString(const QString &text);

    // Raised on every change of the clipboard, ours and every other program's.
    quint64 changeCount() const { return m_changeCount; }
    // The data of one type; nothing when the pasteboard does not offer it, or holds a marked secret.
    std::optional<QByteArray> data(const QString &type) const;
    // Every type with its bytes as they read now; empty when the pasteboard is empty or holds an
    // item a password manager marked secret, of which only the mark is read (PasteboardItem).
    QList<PasteboardItem> items() const;
    // The same, without holding the GUI thread: another program's item, a large image say, is read
    // on a connection and thread of its own, and the task ends with it on the GUI thread later. Our
    // own item, or any on a display that is no X11 one, is read in memory and the task has it at once.
    QCoro::Task<QList<PasteboardItem>> readItems() const;
    // Replaces the contents with the items. X11 offers one item: a second one is dropped.
    void writeItems(const QList<PasteboardItem> &items);

Q_SIGNALS:
    // After the change count was raised.
    void changed();
    // Data we put on the pasteboard was handed to a reader, as it is handed over. Our own reads
    // through this class and the list of types alone are no read.
    void dataRead(const PasteboardRead &read);

private:
    friend class OwnedMimeData;

    Pasteboard();
    void noteRead(const QString &type);

    quint64 m_changeCount = 0;
    // While above 0, the reads are this class's own.
    mutable int m_ownReads = 0;
    std::unique_ptr<X11SelectionRequests> m_requests;
};

} // namespace quillbox
