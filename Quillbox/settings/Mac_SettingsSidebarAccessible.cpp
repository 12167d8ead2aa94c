/*
 * Presents the painted rows of the settings sidebar to Qt's accessibility layer as the children of
 * one page tab list. A row is known here by its index in Mac_SettingsSidebar::allItems(), so
 * count, rectangle and keyboard position all rest on that one order. Rectangle and keyboard row
 * are asked of the sidebar at each call; this class keeps no copy of either.
 */
#include "Quillbox/settings/Mac_SettingsSidebarAccessible.h"

#include "Quillbox/settings/Mac_SettingsSidebar.h"
#include "Quillbox/settings/Mac_SettingsSidebarRowAccessible.h"

namespace quillbox {

Mac_SettingsSidebarAccessible::Mac_SettingsSidebarAccessible(Mac_SettingsSidebar *sidebar)
    : PaintedItemsAccessible(sidebar, QAccessible::PageTabList)
{
}

void Mac_SettingsSidebarAccessible::install()
{
    // The static runs the lambda once, so calling install() again does not register the factory
    // twice.
    static const bool installed = [] {
        QAccessible::installFactory([](const QString &className, QObject *object) -> QAccessibleInterface * {
            if (className == QLatin1String(Mac_SettingsSidebar::staticMetaObject.className()) && object
                && object->isWidgetType())
                return new Mac_SettingsSidebarAccessible(static_cast<Mac_SettingsSidebar *>(object));
            // A null answer lets Qt go on to other factories for objects that are not sidebars.
            return nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed);
}

Mac_SettingsSidebar *Mac_SettingsSidebarAccessible::sidebar() const
{
    return static_cast<Mac_SettingsSidebar *>(widget());
}

int Mac_SettingsSidebarAccessible::itemCount() const
{
    return int(Mac_SettingsSidebar::allItems().size());
}

PaintedItemAccessible *Mac_SettingsSidebarAccessible::makeItem(int index) const
{
    return new Mac_SettingsSidebarRowAccessible(sidebar(), index);
}

QRect Mac_SettingsSidebarAccessible::itemRect(int index) const
{
    return sidebar()->rowRect(Mac_SettingsSidebar::allItems().at(index));
}

int Mac_SettingsSidebarAccessible::keyboardItem() const
{
    // Variants compare by alternative and then by value, so the settings' general and the
    // assistant's general are found as different rows.
    return int(Mac_SettingsSidebar::allItems().indexOf(sidebar()->keyboardItem()));
}

} // namespace quillbox
