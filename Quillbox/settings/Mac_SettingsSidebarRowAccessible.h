#pragma once

#include "Quillbox/design/PaintedItemAccessible.h"
#include "Quillbox/settings/Mac_SettingsSidebar.h"

#include <QAccessibleActionInterface>

namespace quillbox {

// One row of the settings sidebar as a screen reader hears it: a page tab named by the row's title,
// selected while its page shows, focused while the keyboard is on it, unavailable while greyed out.
// Its press action shows the row's page, as a click does.
class Mac_SettingsSidebarRowAccessible : public PaintedItemAccessible, public QAccessibleActionInterface
{
public:
    Mac_SettingsSidebarRowAccessible(Mac_SettingsSidebar *sidebar, int row);

    QString text(QAccessible::Text kind) const override;
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

protected:
    bool exists() const override { return true; }
    QRect localRect() const override;

private:
    Mac_SettingsSidebar *sidebar() const;

    Mac_SettingsSidebar::Item m_item;
};

} // namespace quillbox
