#include "Quillbox/settings/Mac_SettingsSidebarAccessible.h"

#include "Quillbox/settings/Mac_SettingsSidebar.h"

namespace quillbox {

Mac_SettingsSidebarAccessible::Mac_SettingsSidebarAccessible(Mac_SettingsSidebar *sidebar)
    : QAccessibleWidget(sidebar, QAccessible::PageTabList)
{
}

void Mac_SettingsSidebarAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString &className, QObject *object) -> QAccessibleInterface * {
            if (className == QLatin1String(Mac_SettingsSidebar::staticMetaObject.className()) && object
                && object->isWidgetType())
                return new Mac_SettingsSidebarAccessible(static_cast<Mac_SettingsSidebar *>(object));
            return nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace quillbox
