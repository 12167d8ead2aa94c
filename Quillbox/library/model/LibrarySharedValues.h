#pragma once

#include <QSet>

namespace quillbox {

// One kept copy of each value met: the records and entries of a large library repeat a few
// hundred language codes, tag texts and tag lists over and over, and each holds the one copy
// (sharing its data) instead of its own.
template<typename T>
class LibrarySharedValues
{
public:
    // The kept copy equal to the value, kept now when none was.
    const T &shared(const T &value)
    {
        auto found = m_values.constFind(value);
        if (found == m_values.constEnd())
            found = m_values.insert(value);
        return *found;
    }

private:
    QSet<T> m_values;
};

} // namespace quillbox
