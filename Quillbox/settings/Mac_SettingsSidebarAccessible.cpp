#include "Quillbox/settings/Mac_SettingsSidebarAccessible.h"

#include "Quillbox/settings/Mac_SettingsSidebar.h"

#include <QPointer>

namespace quillbox {

// One row of the sidebar. It lives as long as the list's interface, which deletes it.
class Mac_SettingsSidebarAccessible::Row : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    Row(Mac_SettingsSidebarAccessible *list, int index)
        : m_list(list)
        , m_sidebar(list->sidebar())
        , m_index(index)
    {
    }

    bool isValid() const override { return !m_sidebar.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list->window(); }
    QAccessibleInterface *parent() const override { return m_list; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    void setText(QAccessible::Text, const QString &) override { }

    QString text(QAccessible::Text t) const override
    {
        return m_sidebar && t == QAccessible::Name ? Mac_SettingsSidebar::title(item()) : QString();
    }

    QRect rect() const override
    {
        if (!m_sidebar)
            return {};
        const QRect row = m_sidebar->rowRect(item());
        return QRect(m_sidebar->mapToGlobal(row.topLeft()), row.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!m_sidebar) {
            state.invalid = true;
            return state;
        }
        state.invisible = !m_sidebar->isVisible();
        state.selectable = true;
        state.focusable = true;
        state.selected = m_sidebar->isCurrent(item());
        state.disabled = m_sidebar->isDisabled(item());
        state.focused = m_sidebar->hasFocus() && m_sidebar->keyboardItem() == item();
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    void doAction(const QString &name) override
    {
        if (m_sidebar && name == pressAction())
            m_sidebar->choose(item());
    }

private:
    Mac_SettingsSidebar::Item item() const { return Mac_SettingsSidebar::allItems().at(m_index); }

    Mac_SettingsSidebarAccessible *m_list;
    QPointer<Mac_SettingsSidebar> m_sidebar;
    int m_index;
};

Mac_SettingsSidebarAccessible::Mac_SettingsSidebarAccessible(Mac_SettingsSidebar *sidebar)
    : QAccessibleWidget(sidebar, QAccessible::PageTabList)
{
}

Mac_SettingsSidebarAccessible::~Mac_SettingsSidebarAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_rows))
        QAccessible::deleteAccessibleInterface(id);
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

Mac_SettingsSidebar *Mac_SettingsSidebarAccessible::sidebar() const
{
    return static_cast<Mac_SettingsSidebar *>(widget());
}

QAccessible::State Mac_SettingsSidebarAccessible::state() const
{
    // The keyboard is on one of the rows, not on the list.
    QAccessible::State state = QAccessibleWidget::state();
    state.focused = false;
    return state;
}

int Mac_SettingsSidebarAccessible::childCount() const
{
    return int(Mac_SettingsSidebar::allItems().size());
}

QAccessibleInterface *Mac_SettingsSidebarAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    while (m_rows.size() <= index) {
        auto *row = new Row(const_cast<Mac_SettingsSidebarAccessible *>(this), int(m_rows.size()));
        m_rows.append(QAccessible::registerAccessibleInterface(row));
    }
    return QAccessible::accessibleInterface(m_rows.at(index));
}

int Mac_SettingsSidebarAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (QAccessible::accessibleInterface(m_rows.at(i)) == child)
            return int(i);
    }
    return -1;
}

QAccessibleInterface *Mac_SettingsSidebarAccessible::childAt(int x, int y) const
{
    for (int i = 0; i < childCount(); ++i) {
        QAccessibleInterface *row = child(i);
        if (row->rect().contains(x, y))
            return row;
    }
    return nullptr;
}

QAccessibleInterface *Mac_SettingsSidebarAccessible::focusChild() const
{
    if (!sidebar()->hasFocus())
        return nullptr;
    return child(int(Mac_SettingsSidebar::allItems().indexOf(sidebar()->keyboardItem())));
}

} // namespace quillbox
