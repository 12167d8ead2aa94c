#include "Quillbox/library/model/LibraryEntryId.h"

#include "Quillbox/platform/persistence/Record.h"

namespace quillbox {

namespace {

QString prefixOf(LibraryEntryId::Kind kind)
{
    return kind == LibraryEntryId::Kind::recent ? QStringLiteral("recent-") : QStringLiteral("saved-");
}

} // namespace

LibraryEntryId::LibraryEntryId(Kind kind, const QUuid &uuid)
    : m_id(OfRecord{uuid, kind})
{
}

LibraryEntryId::LibraryEntryId(const QString &text)
    : m_id(text)
{
    for (const Kind kind : {Kind::recent, Kind::saved}) {
        const QString prefix = prefixOf(kind);
        if (!text.startsWith(prefix))
            continue;
        // Only the very text an entry of the record is given: another spelling of the same UUID
        // is another id.
        const QStringView uuidText = QStringView(text).sliced(prefix.size());
        const QUuid uuid = QUuid::fromString(uuidText);
        if (Record::uuidText(uuid) == uuidText)
            m_id = OfRecord{uuid, kind};
        return;
    }
}

QString LibraryEntryId::toString() const
{
    if (const OfRecord *ofRecord = std::get_if<OfRecord>(&m_id))
        return prefixOf(ofRecord->kind) + Record::uuidText(ofRecord->uuid);
    return std::get<QString>(m_id);
}

} // namespace quillbox
