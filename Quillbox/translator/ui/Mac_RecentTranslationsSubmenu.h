#pragma once

#include "Quillbox/translator/model/Mac_MainViewModel.h"
#include "Quillbox/translator/ui/Mac_MenuSurface.h"

#include <functional>

class QAbstractButton;

namespace quillbox {

// The app menu's submenu of the latest translations, newest first, 280 wide: per entry the
// language pair and its age above the source text, or "No recent translations". A click on an
// entry calls onSelect with it. With the keyboard in it, Down and Up (and Tab) move it through the
// entries, which show it as they show the pointer, Return or Space chooses the entry that has it,
// and Left or Escape hands it back to the menu.
class Mac_RecentTranslationsSubmenu : public Mac_MenuSurface
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_RecentTranslationsSubmenu)

public:
    static constexpr int submenuWidth = 280;
    static constexpr int entryHeight = 58;
    // The most entries shown.
    static constexpr int shownCount = 5;

    using RecentTranslation = Mac_MainViewModel::RecentTranslation;

    Mac_RecentTranslationsSubmenu(const QList<RecentTranslation> &recentTranslations, QWidget *parent);
    ~Mac_RecentTranslationsSubmenu() override;

    // The height of the submenu's frame for that many recent translations (before the cut to five).
    static int frameHeight(qsizetype count);

    QList<QAbstractButton *> entries() const;
    // Gives the keyboard to the newest entry; false when there is none.
    bool focusFirstEntry();

Q_SIGNALS:
    // An entry was chosen (onSelect); the host closes the submenu from here.
    void selected(const Mac_RecentTranslationsSubmenu::RecentTranslation &entry);
    // The pointer entered (true) or left (false) the submenu.
    void hoverChanged(bool inside);
    // Left or Escape with the keyboard in the submenu.
    void keyboardLeft();

protected:
    QList<QAbstractButton *> keyboardEntries() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

} // namespace quillbox
