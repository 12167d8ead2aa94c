#pragma once

#include <QAccessibleWidget>
#include <QList>

namespace quillbox {

class Mac_SettingsSidebar;

// The settings sidebar as a screen reader finds it: a page tab list named "Settings sections"
// whose rows, painted by the one widget, are page tabs of their own, each with its title, its
// frame on screen, selected while its page shows, unavailable while greyed out and focused while
// the keyboard is on it; a tab's press chooses it.
class Mac_SettingsSidebarAccessible : public QAccessibleWidget
{
public:
    explicit Mac_SettingsSidebarAccessible(Mac_SettingsSidebar *sidebar);
    ~Mac_SettingsSidebarAccessible() override;

    // Tells Qt to build one for every sidebar; once is enough.
    static void install();

    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    class Row;

    Mac_SettingsSidebar *sidebar() const;

    mutable QList<QAccessible::Id> m_rows;
};

} // namespace quillbox
