#pragma once

#include <QAccessibleWidget>

namespace quillbox {

class Mac_SettingsRow;

// A settings row with an action as a screen reader finds it: a push button named by its title,
// its subtitle the description, whose press runs the action as a click does.
class Mac_SettingsRowAccessible : public QAccessibleWidget
{
public:
    explicit Mac_SettingsRowAccessible(Mac_SettingsRow *row);

    // Tells Qt to build one for every row with an action; once is enough.
    static void install();

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
};

} // namespace quillbox
