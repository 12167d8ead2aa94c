/*
 * Builds an icon button that is ready to place: the caller's text becomes its accessible name, and
 * the fixed 24 by 24 size keeps layouts from stretching it.
 */
#include "Quillbox/settings/SettingsTrashButton.h"

#include "Quillbox/design/PlainButtonStyle.h"
#include "Quillbox/design/StyledButton.h"

namespace quillbox {

StyledButton *settingsTrashButton(const QString &accessibleName, QWidget *parent)
{
    auto *button
        = new StyledButton(PlainButtonStyle(12), ButtonLabel().symbol(QStringLiteral("trash"), 12).secondary(), parent);
    button->setAccessibleName(accessibleName);
    button->setFixedSize(24, 24);
    return button;
}

} // namespace quillbox
