#pragma once

#include <QString>
#include <QUuid>

#include <variant>

namespace quillbox {

// A library entry's id: "recent-" or "saved-" followed by its record's upper-case UUID text. An
// id of that form is held as the UUID, so the entries of a large library hold no text of their
// own for it; any other text is held as it is. Reads, compares and converts as the text.
class LibraryEntryId
{
public:
    enum class Kind : quint8 { recent, saved };

    LibraryEntryId() = default;
    LibraryEntryId(Kind kind, const QUuid &uuid);
    LibraryEntryId(const QString &text);

    QString toString() const;
    operator QString() const { return toString(); }

    bool operator==(const LibraryEntryId &other) const = default;
    friend bool operator==(const LibraryEntryId &id, const QString &text) { return id == LibraryEntryId(text); }

private:
    struct OfRecord {
        QUuid uuid;
        Kind kind = Kind::recent;
        bool operator==(const OfRecord &other) const = default;
    };
    std::variant<QString, OfRecord> m_id;
};

} // namespace quillbox
