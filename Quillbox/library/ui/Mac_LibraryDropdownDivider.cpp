/*
 * Wraps the shared divider in a widget that stretches sideways but keeps its hinted height, so the
 * gaps stay equal however tall the dropdown is.
 */
#include "Quillbox/library/ui/Mac_LibraryDropdownDivider.h"

#include "Quillbox/design/Mac_DropdownDivider.h"

#include <QVBoxLayout>

namespace quillbox {

Mac_LibraryDropdownDivider::Mac_LibraryDropdownDivider(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 5, 0, 5);
    layout->addWidget(new Mac_DropdownDivider);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

} // namespace quillbox
