#include "Quillbox/platform/pasteboard/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSet>

namespace quillbox {

namespace {

// The selection protocol's own targets, which Qt lists beside the data types of an X11 owner.
bool isProtocolTarget(const QString &type)
{
    static const QSet<QString> targets{QStringLiteral("TARGETS"),      QStringLiteral("MULTIPLE"),
                                       QStringLiteral("TIMESTAMP"),    QStringLiteral("SAVE_TARGETS"),
                                       QStringLiteral("DELETE"),       QStringLiteral("INSERT_SELECTION"),
                                       QStringLiteral("INSERT_PROPERTY")};
    return targets.contains(type);
}

} // namespace

Pasteboard &Pasteboard::general()
{
    static Pasteboard pasteboard;
    return pasteboard;
}

Pasteboard::Pasteboard()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    QObject::connect(clipboard, &QClipboard::changed, clipboard, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            ++m_changeCount;
    });
}

std::optional<QString> Pasteboard::string() const
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

void Pasteboard::clearContents()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

void Pasteboard::setString(const QString &text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

std::optional<QByteArray> Pasteboard::data(const QString &type) const
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasFormat(type))
        return std::nullopt;
    return data->data(type);
}

QList<PasteboardItem> Pasteboard::items() const
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data)
        return {};
    PasteboardItem item;
    for (const QString &type : data->formats()) {
        if (!isProtocolTarget(type))
            item.entries.append({type, data->data(type)});
    }
    if (item.entries.isEmpty())
        return {};
    return {item};
}

void Pasteboard::writeItems(const QList<PasteboardItem> &items)
{
    if (items.isEmpty()) {
        clearContents();
        return;
    }
    auto *data = new QMimeData;
    for (const auto &[type, bytes] : items.first().entries)
        data->setData(type, bytes);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

} // namespace quillbox
