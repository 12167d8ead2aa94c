#pragma once

#include "Quillbox/translator/ui/Mac_MenuSurface.h"

namespace quillbox {

class Mac_AppMenuRow;

// The popup's own menu, 200 wide: "Recent translations" (opening its submenu on hover and on
// click), "Library", "Settings..." and, under a divider, "Quit". It only tells of its actions; the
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

    Mac_AppMenuPopover(bool isRecentSubmenuOpen, QWidget *parent);
    ~Mac_AppMenuPopover() override;

    // While the submenu is shown, its entry is drawn active.
    void setRecentSubmenuOpen(bool open);

    Mac_AppMenuRow *recentTranslationsRow() const { return m_recentRow; }
    Mac_AppMenuRow *libraryRow() const { return m_libraryRow; }
    Mac_AppMenuRow *settingsRow() const { return m_settingsRow; }
    Mac_AppMenuRow *quitRow() const { return m_quitRow; }

Q_SIGNALS:
    // The menu's actions, by the names the host gives them. The host may delete the menu from any.
    // Open the submenu now, cancelling a pending close (onOpenRecentSubmenu).
    void openRecentSubmenuRequested();
    // Close the submenu after the short delay (onScheduleCloseRecentSubmenu).
    void scheduleCloseRecentSubmenuRequested();
    // Close the submenu now (onCloseRecentSubmenu).
    void closeRecentSubmenuRequested();
    // Open the submenu and give it the keyboard (onEnterRecentSubmenu).
    void enterRecentSubmenuRequested();
    void libraryRequested();
    void settingsRequested();
    void quitRequested();
    // Escape (onClose).
    void closeRequested();

protected:
    QList<QAbstractButton *> keyboardEntries() const override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Mac_AppMenuRow *m_recentRow;
    Mac_AppMenuRow *m_libraryRow;
    Mac_AppMenuRow *m_settingsRow;
    Mac_AppMenuRow *m_quitRow;
};

} // namespace quillbox
