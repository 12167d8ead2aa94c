#pragma once

#include "Quillbox/design/ButtonLabel.h"
#include "Quillbox/design/ColorScheme.h"
#include "Quillbox/design/FontWeight.h"
#include "Quillbox/library/ui/Mac_LibraryChipSize.h"
#include "Quillbox/library/ui/Mac_LibraryChipVariant.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

namespace quillbox {

class Mac_LibraryChipStyle;

// The small rounded label of the library window. It has no state: its owner says whether it is
// active or hovered, and wraps it in a StyledButton (with style() and label()) where it is clicked.
struct Mac_LibraryChip {
    std::optional<QString> icon;
    QString title;
    Mac_LibraryChipSize size = Mac_LibraryChipSize::small;
    Mac_LibraryChipVariant variant = Mac_LibraryChipVariant::glass;
    bool isActive = false;
    bool isHovered = false;
    FontWeight weight = FontWeight::medium;
    // The resting text's opacity; none takes the size's default.
    std::optional<qreal> foregroundOpacity;

    Mac_LibraryChipStyle style() const;
    ButtonLabel label() const;
    // As wide as its content, never cut, at the size's height.
    QSizeF sizeThatFits() const;
    void paint(QPainter &painter, const QRectF &rect, ColorScheme scheme) const;

    bool operator==(const Mac_LibraryChip &) const = default;
};

} // namespace quillbox
