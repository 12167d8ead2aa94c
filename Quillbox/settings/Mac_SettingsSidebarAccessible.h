#pragma once

#include "Quillbox/design/PaintedItemsAccessible.h"

namespace quillbox {

class Mac_SettingsSidebar;

// The settings sidebar as a screen reader finds it: a page tab list named "Settings sections", one
// stop of Tab, whose page tabs are its rows (Mac_SettingsSidebarRowAccessible), the one the keyboard
// is on focused while the sidebar has the keyboard.
class Mac_SettingsSidebarAccessible : public PaintedItemsAccessible
{
public:
    explicit Mac_SettingsSidebarAccessible(Mac_SettingsSidebar *sidebar);

    // Tells Qt to build one for every sidebar; once is enough.
    static void install();

protected:
    int itemCount() const override;
    PaintedItemAccessible *makeItem(int index) const override;
    QRect itemRect(int index) const override;
    int keyboardItem() const override;

private:
    Mac_SettingsSidebar *sidebar() const;
};

} // namespace quillbox
