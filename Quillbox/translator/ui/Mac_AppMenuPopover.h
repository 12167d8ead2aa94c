#pragma once

#include "Quillbox/translator/ui/Mac_MenuSurface.h"

#include <functional>

namespace quillbox {

class Mac_AppMenuRow;

// The popup's own menu, 200 wide: "Recent translations" (opening its submenu on hover and on
// click), "Library", "Settings..." and, under a divider, "Quit". It only calls its actions; the
// language row decides what they do and when the submenu opens and closes. With the keyboard in
// the menu, Down and Up (and Tab) move it through the entries, Return or Space chooses the entry
// that has it (on "Recent translations", as Right does, the submenu opens with the keyboard in it),
// and Escape closes the menu.
class Mac_AppMenuPopover : public Mac_MenuSurface
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_AppMenuPopover)

public:
    static constexpr int menuWidth = 200;

    struct Actions {
        // Opens the submenu now, cancelling a pending close.
        std::function<void()> onOpenRecentSubmenu;
        // Closes the submenu after the short delay.
        std::function<void()> onScheduleCloseRecentSubmenu;
        // Closes the submenu now.
        std::function<void()> onCloseRecentSubmenu;
        // Opens the submenu and gives it the keyboard.
        std::function<void()> onEnterRecentSubmenu;
        std::function<void()> onLibrary;
        std::function<void()> onSettings;
        std::function<void()> onQuit;
        // Escape.
        std::function<void()> onClose;
    };

    Mac_AppMenuPopover(bool isRecentSubmenuOpen, Actions actions, QWidget *parent);
    ~Mac_AppMenuPopover() override;

    // While the submenu is shown, its entry is drawn active.
    void setRecentSubmenuOpen(bool open);

    Mac_AppMenuRow *recentTranslationsRow() const { return m_recentRow; }
    Mac_AppMenuRow *libraryRow() const { return m_libraryRow; }
    Mac_AppMenuRow *settingsRow() const { return m_settingsRow; }
    Mac_AppMenuRow *quitRow() const { return m_quitRow; }

protected:
    QList<QAbstractButton *> keyboardEntries() const override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Actions m_actions;
    Mac_AppMenuRow *m_recentRow;
    Mac_AppMenuRow *m_libraryRow;
    Mac_AppMenuRow *m_settingsRow;
    Mac_AppMenuRow *m_quitRow;
};

} // namespace quillbox
