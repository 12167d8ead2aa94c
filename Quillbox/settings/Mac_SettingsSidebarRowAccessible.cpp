/*
 * Describes one painted sidebar row to a screen reader and lets it be pressed from there. The
 * row's item is looked up once, at construction; selection, focus, greying and position are read
 * from the sidebar at each query, so they follow its changes. State and actions check isValid()
 * before they ask the sidebar anything.
 */
#include "Quillbox/settings/Mac_SettingsSidebarRowAccessible.h"

#include "Quillbox/settings/Mac_SettingsSection.h"

namespace quillbox {

// The row must be an index into allItems(), since at() accepts no other.
Mac_SettingsSidebarRowAccessible::Mac_SettingsSidebarRowAccessible(Mac_SettingsSidebar *sidebar, int row)
    : PaintedItemAccessible(sidebar, row)
    , m_item(Mac_SettingsSidebar::allItems().at(row))
{
}

Mac_SettingsSidebar *Mac_SettingsSidebarRowAccessible::sidebar() const
{
    return static_cast<Mac_SettingsSidebar *>(owner());
}

QString Mac_SettingsSidebarRowAccessible::text(QAccessible::Text kind) const
{
    if (kind != QAccessible::Name)
        return QString();
    // The assistant's own rows say whose they are: its "General" is not the settings' "General".
    if (std::holds_alternative<Mac_AssistantSection>(m_item))
        return Mac_SettingsSidebar::tr("%1: %2").arg(title(Mac_SettingsSection::writingAssistant),
                                                     Mac_SettingsSidebar::title(m_item));
    return Mac_SettingsSidebar::title(m_item);
}

QRect Mac_SettingsSidebarRowAccessible::localRect() const
{
    return sidebar()->rowRect(m_item);
}

QAccessible::State Mac_SettingsSidebarRowAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.selectable = true;
    state.selected = sidebar()->isCurrent(m_item);
    state.invisible = !sidebar()->isVisible();
    // A greyed out row still reports whether it is selected, but leaves before the focus flags: it
    // is neither focusable nor focused.
    if (sidebar()->isDisabled(m_item)) {
        state.disabled = true;
        return state;
    }
    state.focusable = true;
    state.focused = sidebar()->hasFocus() && sidebar()->keyboardItem() == m_item;
    return state;
}

void *Mac_SettingsSidebarRowAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The action interface is the second base class, so its address differs from that of this
    // object. The cast must come before the conversion to void *, or the caller would use the
    // wrong address.
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList Mac_SettingsSidebarRowAccessible::actionNames() const
{
    if (!isValid() || sidebar()->isDisabled(m_item))
        return {};
    return {pressAction()};
}

void Mac_SettingsSidebarRowAccessible::doAction(const QString &actionName)
{
    if (isValid() && actionName == pressAction())
        sidebar()->choose(m_item);
}

} // namespace quillbox
