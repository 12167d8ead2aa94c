/*
 * Fills a multi-selection list with the installed applications and places it in the alert above
 * Cancel and Add. A row shows an icon and a name but carries the application's id, which
 * chosenIds() reads back once the dialog is accepted. The selection also drives the Add button.
 */
#include "Quillbox/settings/CheckerApplicationChooser.h"

#include "Quillbox/design/AdaptivePalette.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/settings/CheckerApplicationIcon.h"

#include <QAbstractButton>
#include <QListWidget>

namespace quillbox {

CheckerApplicationChooser::CheckerApplicationChooser(
    const QList<ApplicationIdResolver::InstalledApplication> &applications, QWidget *parent)
    : SettingsAlert(parent)
    , m_list(new QListWidget)
{
    setTitle(tr("Choose Application"));
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_list->setIconSize(QSize(16, 16));
    m_list->setSpacing(3);
    m_list->setFont(Fonts::system(12.5));
    m_list->setFixedHeight(260);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setAccessibleName(title());
    AdaptivePalette::apply(m_list,
                           {{QPalette::Base, Palette::textPrimary(), 0.03},
                            {QPalette::Text, Palette::textPrimary()},
                            {QPalette::Highlight, Palette::accent()},
                            {QPalette::HighlightedText, AdaptiveColor(Qt::white, Qt::white)}});
    for (const ApplicationIdResolver::InstalledApplication &application : applications) {
        // Passing the list as parent appends the item and hands the list its ownership.
        auto *item = new QListWidgetItem(checkerApplicationIcon(application.icon), application.name, m_list);
        item->setData(Qt::UserRole, application.id);
    }
    setAccessory(m_list);
    addButton(tr("Cancel"), Role::cancel);
    QAbstractButton *add = addButton(tr("Add"), Role::primary);
    // No row is selected yet and no selection signal has come, so the button must start disabled
    // here.
    add->setEnabled(false);
    connect(m_list, &QListWidget::itemSelectionChanged, add, [this, add] { add->setEnabled(!chosenIds().isEmpty()); });
}

QStringList CheckerApplicationChooser::chosenIds() const
{
    QStringList ids;
    // Walking the rows gives list order, which selectedItems() does not promise.
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->isSelected())
            ids.append(m_list->item(row)->data(Qt::UserRole).toString());
    }
    return ids;
}

} // namespace quillbox
