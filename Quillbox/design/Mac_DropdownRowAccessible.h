#pragma once

#include <QAccessibleWidget>

namespace quillbox {

class Mac_DropdownRow;

// A dropdown row as a screen reader finds it: a button named by its title, checked when it is the
// current choice. The row the arrows are on while the keyboard stays in the dropdown's search field
// is the list's current item, selected and focused, so the reader speaks it as the arrows reach it.
class Mac_DropdownRowAccessible : public QAccessibleWidget
{
public:
    explicit Mac_DropdownRowAccessible(Mac_DropdownRow *row);

    // Tells Qt to build one for every row; once is enough.
    static void install();

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
};

} // namespace quillbox
