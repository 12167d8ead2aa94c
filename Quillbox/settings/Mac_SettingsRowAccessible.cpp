/*
 * Presents rows with an action to assistive tools as buttons, through a factory that Qt asks for
 * interfaces and a press that leads back to the row's trigger.
 */
#include "Quillbox/settings/Mac_SettingsRowAccessible.h"

#include "Quillbox/settings/Mac_SettingsRow.h"

namespace quillbox {

Mac_SettingsRowAccessible::Mac_SettingsRowAccessible(Mac_SettingsRow *row)
    : QAccessibleWidget(row, QAccessible::Button)
{
}

void Mac_SettingsRowAccessible::install()
{
    // The static's initialiser runs once, so each row's constructor may call install without
    // adding another factory.
    static const bool installed = [] {
        QAccessible::installFactory([](const QString &className, QObject *object) -> QAccessibleInterface * {
            // The name check is what makes the cast below valid; null leaves the object to Qt's
            // other factories.
            if (className != QLatin1String(Mac_SettingsRow::staticMetaObject.className()) || !object
                || !object->isWidgetType())
                return nullptr;
            auto *row = static_cast<Mac_SettingsRow *>(object);
            return row->hasAction() ? new Mac_SettingsRowAccessible(row) : nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed);
}

QStringList Mac_SettingsRowAccessible::actionNames() const
{
    return {pressAction()};
}

void Mac_SettingsRowAccessible::doAction(const QString &actionName)
{
    if (actionName == pressAction())
        static_cast<Mac_SettingsRow *>(widget())->trigger();
}

} // namespace quillbox
