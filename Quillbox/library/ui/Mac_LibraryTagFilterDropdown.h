#pragma once

#include "Quillbox/library/ui/Mac_LibraryDropdownContainer.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quillbox {

class LibraryDropdownHover;

// The list under the list column's tag-filter chip: "All tags", which clears the filter, and one
// check-box row per tag. It neither opens nor closes itself and keeps only the row under the pointer.
class Mac_LibraryTagFilterDropdown : public Mac_LibraryDropdownContainer
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_LibraryTagFilterDropdown)

public:
    struct Options {
        QList<QString> tags;
        QSet<QString> selectedTags;
    };

    Mac_LibraryTagFilterDropdown(Options options, QWidget *parent);

    // The owner's filter after a toggle; the rows redraw from it.
    void setSelectedTags(const QSet<QString> &selectedTags);
    const std::optional<QString> &hoveredRow() const;

Q_SIGNALS:
    // "All tags" was picked (onSelectAll), or a tag's row (onToggleTag).
    void allSelected();
    void tagToggled(const QString &tag);

private:
    Options m_options;
    LibraryDropdownHover *m_hover;
};

} // namespace quillbox
