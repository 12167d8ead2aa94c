#pragma once

#include "Quillbox/platform/workspace/ApplicationIdResolver.h"
#include "Quillbox/settings/SettingsAlert.h"

class QListWidget;

namespace quillbox {

// The dialog behind "Choose Application…": the installed applications with their icons, several
// of which may be chosen, and "Add".
class CheckerApplicationChooser : public SettingsAlert
{
    Q_OBJECT
    Q_DISABLE_COPY(CheckerApplicationChooser)

public:
    CheckerApplicationChooser(const QList<ApplicationIdResolver::InstalledApplication> &applications,
                              QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    // The ids of the chosen entries, in list order.
    QStringList chosenIds() const;

private:
    QListWidget *m_list;
};

} // namespace quillbox
