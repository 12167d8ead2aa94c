/*
 * Converts between plain entries and the shared form the list holds: the constructor copies each
 * entry, makes its keys and leaves its saved-word trace empty, and the conversion operator copies
 * the entries back out without their keys.
 */
#include "Quillbox/library/model/LibraryEntryList.h"

#include "Quillbox/core/UnicodeText.h"

namespace quillbox {

LibraryEntryList::LibraryEntryList(const QList<Mac_LibraryEntry> &entries)
{
    m_listed.reserve(entries.size());
    for (const Mac_LibraryEntry &entry : entries) {
        LibraryEntryKeys keys = LibraryEntryKeys::of(
            entry, [](const QString &code) { return canonicalForm(Mac_LibraryEntry::languageName(code)); });
        m_listed.append(std::make_shared<const LibraryListedEntry>(LibraryListedEntry{entry, std::move(keys), {}}));
    }
}

LibraryEntryList::operator QList<Mac_LibraryEntry>() const
{
    QList<Mac_LibraryEntry> entries;
    entries.reserve(m_listed.size());
    for (const Listed &listed : m_listed)
        entries.append(listed->entry);
    return entries;
}

} // namespace quillbox
