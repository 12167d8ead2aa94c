#pragma once

#include <QAccessibleWidget>

namespace quillbox {

class Mac_SettingsSidebar;

// The settings sidebar as a screen reader finds it: a page tab list named "Settings sections",
// one stop of Tab.
class Mac_SettingsSidebarAccessible : public QAccessibleWidget
{
public:
    explicit Mac_SettingsSidebarAccessible(Mac_SettingsSidebar *sidebar);

    // Tells Qt to build one for every sidebar; once is enough.
    static void install();
};

} // namespace quillbox
