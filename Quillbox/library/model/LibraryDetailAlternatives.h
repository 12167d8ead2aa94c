#pragma once

#include "Quillbox/library/model/Mac_LibraryEntry.h"

#include <QStringList>

namespace quillbox {

// The alternative translations the detail pane offers for an entry and when a picked one is new.
class LibraryDetailAlternatives
{
public:
    // The analysis's example translations and the dictionary's targets without the shown text;
    // once another text is shown, the stored translation comes first so it can be swapped back.
    static QStringList detailAlternatives(const Mac_LibraryEntry &entry, const QString &displayedTarget);
    // Both trimmed, equal ignoring case and diacritics: picking it changes nothing.
    static bool isSameText(const QString &left, const QString &right);
};

} // namespace quillbox
