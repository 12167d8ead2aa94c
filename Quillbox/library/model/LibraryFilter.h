#pragma once

#include "Quillbox/library/model/Mac_LibraryScope.h"

#include <QSet>
#include <QString>

namespace quillbox {

// The view-model state that decides which entries are visible.
struct LibraryFilter {
    Mac_LibraryScope scope = Mac_LibraryScope::saved;
    // Facet names; an entry passes when it carries any of them.
    QSet<QString> selectedTags;
    QString searchTerm;
};

} // namespace quillbox
