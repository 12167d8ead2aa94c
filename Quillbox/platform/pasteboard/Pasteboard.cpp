#include "Quillbox/platform/pasteboard/Pasteboard.h"

#include "Quillbox/platform/concurrency/FutureFinished.h"
#include "Quillbox/platform/pasteboard/X11ClipboardReader.h"
#include "Quillbox/platform/pasteboard/X11SelectionRequests.h"

#include <QClipboard>
#include <QFuture>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QSet>
#include <QtConcurrent>

namespace quillbox {

// What we put on the clipboard: it tells the pasteboard each time a reader takes a type of it,
// whether the toolkit answers another program's request or a reader in this process.
class OwnedMimeData : public QMimeData
{
public:
    explicit OwnedMimeData(Pasteboard &pasteboard)
        : m_pasteboard(pasteboard)
    {
    }

protected:
    QVariant retrieveData(const QString &type, QMetaType preferredType) const override
    {
        const QVariant data = QMimeData::retrieveData(type, preferredType);
        if (data.isValid())
            m_pasteboard.noteRead(type);
        return data;
    }

private:
    Pasteboard &m_pasteboard;
};

namespace {

// The selection protocol's own targets, which Qt lists beside the data types of an X11 owner.
bool isProtocolTarget(const QString &type)
{
    static const QSet<QString> targets{QStringLiteral("TARGETS"),        QStringLiteral("MULTIPLE"),
                                       QStringLiteral("TIMESTAMP"),      QStringLiteral("SAVE_TARGETS"),
                                       QStringLiteral("DELETE"),         QStringLiteral("INSERT_SELECTION"),
                                       QStringLiteral("INSERT_PROPERTY")};
    return targets.contains(type);
}

// Marks the reads of its scope as the pasteboard's own.
class OwnReads
{
public:
    explicit OwnReads(int &count)
        : m_count(count)
    {
        ++m_count;
    }
    ~OwnReads() { --m_count; }
    Q_DISABLE_COPY(OwnReads)

private:
    int &m_count;
};

// Whether the clipboard holds an item a password manager marked secret. The toolkit reads a mark
// that could not be read as empty.
bool holdsSecret(const QMimeData &data)
{
    const QString markType = QString::fromLatin1(PasteboardItem::secretMarkType);
    return data.hasFormat(markType) && PasteboardItem::isSecretMark(data.data(markType));
}

} // namespace

Pasteboard &Pasteboard::general()
{
    static Pasteboard pasteboard;
    return pasteboard;
}

Pasteboard::Pasteboard()
    : m_requests(X11SelectionRequests::install())
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    QObject::connect(clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode != QClipboard::Clipboard)
            return;
        ++m_changeCount;
        Q_EMIT changed();
    });
}

Pasteboard::~Pasteboard() = default;

void Pasteboard::noteRead(const QString &type)
{
    if (m_ownReads > 0)
        return;
    // Outside another program's request the reader is in this process.
    const std::optional<X11SelectionRequests::Request> request = m_requests ? m_requests->current() : std::nullopt;
    Q_EMIT dataRead(
        {.type = type, .processId = request ? request->processId : std::optional(QCoreApplication::applicationPid())});
}

std::optional<QString> Pasteboard::string() const
{
    const OwnReads own(m_ownReads);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText() || holdsSecret(*data))
        return std::nullopt;
    return data->text();
}

void Pasteboard::clearContents()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

void Pasteboard::setString(const QString &text)
{
    auto *data = new OwnedMimeData(*this);
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

std::optional<QByteArray> Pasteboard::data(const QString &type) const
{
    const OwnReads own(m_ownReads);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasFormat(type) || holdsSecret(*data))
        return std::nullopt;
    return data->data(type);
}

QList<PasteboardItem> Pasteboard::items() const
{
    const OwnReads own(m_ownReads);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data)
        return {};
    QStringList types = data->formats();
    types.removeIf(isProtocolTarget);
    const std::optional<PasteboardItem> item
        = PasteboardItem::readUnlessSecret(types, [data](const QString &type) { return data->data(type); });
    if (!item)
        return {};
    return {*item};
}

QCoro::Task<QList<PasteboardItem>> Pasteboard::readItems() const
{
    if (!m_requests || QGuiApplication::clipboard()->ownsClipboard())
        co_return items();
    const QPointer<const Pasteboard> self(this);
    // The future is made and awaited apart: GCC 12 destroys the temporaries of a co_await expression twice.
    QFuture<std::optional<QList<PasteboardItem>>> future = QtConcurrent::run([] { return X11ClipboardReader::read(); });
    FutureFinished<std::optional<QList<PasteboardItem>>> finished{future, {}};
    co_await finished;
    if (!self)
        co_return QList<PasteboardItem>();
    std::optional<QList<PasteboardItem>> read = future.result();
    // A display this thread could not reach is read as the toolkit reads it.
    co_return read ? std::move(*read) : self->items();
}

void Pasteboard::writeItems(const QList<PasteboardItem> &items)
{
    if (items.isEmpty()) {
        clearContents();
        return;
    }
    auto *data = new OwnedMimeData(*this);
    for (const auto &[type, bytes] : items.first().entries)
        data->setData(type, bytes);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

} // namespace quillbox
