#pragma once

#include "Quillbox/library/model/LibraryListedEntry.h"
#include "Quillbox/library/model/Mac_LibraryEntry.h"

#include <QList>

#include <iterator>
#include <memory>

namespace quillbox {

// A list of entries that holds each made entry by reference: a list the size of the library
// costs a pointer per entry, and the same entry listed twice, or kept from one update to the
// next, is one entry. Reads like a list of entries.
class LibraryEntryList
{
public:
    using Listed = std::shared_ptr<const LibraryListedEntry>;

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Mac_LibraryEntry;
        using difference_type = qsizetype;
        using pointer = const Mac_LibraryEntry *;
        using reference = const Mac_LibraryEntry &;

        const_iterator() = default;
        explicit const_iterator(QList<Listed>::const_iterator at)
            : m_at(at)
        {
        }
        reference operator*() const { return (*m_at)->entry; }
        pointer operator->() const { return &(*m_at)->entry; }
        const_iterator &operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(m_at++); }
        bool operator==(const const_iterator &other) const = default;

    private:
        QList<Listed>::const_iterator m_at;
    };

    LibraryEntryList() = default;
    // Makes each entry's keys with the language table's names.
    LibraryEntryList(const QList<Mac_LibraryEntry> &entries);

    qsizetype size() const { return m_listed.size(); }
    bool isEmpty() const { return m_listed.isEmpty(); }
    const Mac_LibraryEntry &at(qsizetype position) const { return m_listed.at(position)->entry; }
    const Mac_LibraryEntry &first() const { return at(0); }
    const Mac_LibraryEntry &last() const { return at(size() - 1); }
    const LibraryEntryKeys &keysAt(qsizetype position) const { return m_listed.at(position)->keys; }
    const_iterator begin() const { return const_iterator(m_listed.cbegin()); }
    const_iterator end() const { return const_iterator(m_listed.cend()); }
    // The entries as values.
    operator QList<Mac_LibraryEntry>() const;

    // The listed entries themselves, for the assembly to place.
    QList<Listed> &listed() { return m_listed; }
    const QList<Listed> &listed() const { return m_listed; }
    // The very same list (not merely an equal one).
    bool isSharedWith(const LibraryEntryList &other) const { return m_listed.isSharedWith(other.m_listed); }

private:
    QList<Listed> m_listed;
};

} // namespace quillbox
