#pragma once

#include "Quillbox/design/ColorScheme.h"
#include "Quillbox/library/model/Mac_LibraryEntry.h"

#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace quillbox {

// One entry of the list column drawn as a compact card: the language pair and age (with the
// "Remove from Saved" bookmark of a saved entry), the source and target texts on a line each and
// a line of chips. It is painted by the list's delegate, never a widget of its own, so a long
// list costs only the rows in view. The list view runs onSelect and onUnsave.
struct Mac_LibraryRow {
    Mac_LibraryEntry entry;
    bool isSelected = false;
    QString targetLanguageName;
    QString relativeCreatedAt;
    bool isHovered = false;
    // The list has the keyboard and this row is its current one: a ring marks it.
    bool isFocused = false;

    // The row as the list's row builder makes it for an entry.
    static Mac_LibraryRow make(const Mac_LibraryEntry &entry, const std::optional<QString> &selectedEntryId,
                               bool isHovered);

    // Every row has the same height.
    static qreal height();
    // The chips' titles: the target language and the tags, three at most, then "+N" for the rest.
    QStringList chipTitles() const;
    // Where the bookmark button lies in a row drawn in rect; empty without a saved word.
    QRectF unsaveButtonRect(const QRectF &rect) const;
    void paint(QPainter &painter, const QRectF &rect, ColorScheme scheme) const;
};

} // namespace quillbox
