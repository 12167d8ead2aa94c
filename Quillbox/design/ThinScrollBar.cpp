/*
 * Builds a style sheet with the handle colour of one scheme written into the string, so a change
 * of scheme needs a new sheet.
 */
#include "Quillbox/design/ThinScrollBar.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Palette.h"

namespace quillbox {

QString ThinScrollBar::styleSheet(ColorScheme scheme)
{
    const QColor handle = withOpacity(Palette::textPrimary().resolve(scheme), 0.25);
    // The 3px radius is half the 6px width, which makes the handle's ends round. The minimum
    // height keeps it easy to grab in long lists, and zero-height lines remove the arrow buttons.
    return QStringLiteral("QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
                          "QScrollBar::handle:vertical { background: rgba(%1, %2, %3, %4); border-radius: 3px; "
                          "min-height: 24px; }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        .arg(handle.red())
        .arg(handle.green())
        .arg(handle.blue())
        .arg(handle.alpha());
}

} // namespace quillbox
