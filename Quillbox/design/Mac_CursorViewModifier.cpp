/*
 * Gives a widget the pointing hand cursor; a null widget is skipped.
 */
#include "Quillbox/design/Mac_CursorViewModifier.h"

#include <QWidget>

namespace quillbox {

void Mac_CursorViewModifier::apply(QWidget *widget)
{
    if (widget)
        widget->setCursor(Qt::PointingHandCursor);
}

} // namespace quillbox
