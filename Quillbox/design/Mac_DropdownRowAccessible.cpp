/*
 * Exposes dropdown rows to Qt's accessibility framework. A factory registered once wraps each
 * matching widget, and the overrides start from what QAccessibleWidget answers, then add the row's
 * text, its active and highlighted flags, and a press that goes through click().
 */
#include "Quillbox/design/Mac_DropdownRowAccessible.h"

#include "Quillbox/design/Mac_DropdownRow.h"

namespace quillbox {

Mac_DropdownRowAccessible::Mac_DropdownRowAccessible(Mac_DropdownRow *row)
    : QAccessibleWidget(row, QAccessible::Button)
{
}

void Mac_DropdownRowAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString &className, QObject *object) -> QAccessibleInterface * {
            // Qt asks with each class name up the inheritance chain, so this exact match also
            // catches subclasses. It is what makes the static_cast below valid; nullptr leaves the
            // object to other factories.
            if (className != QLatin1String(Mac_DropdownRow::staticMetaObject.className()) || !object
                || !object->isWidgetType())
                return nullptr;
            return new Mac_DropdownRowAccessible(static_cast<Mac_DropdownRow *>(object));
        });
        return true;
    }();
    Q_UNUSED(installed);
}

QString Mac_DropdownRowAccessible::text(QAccessible::Text t) const
{
    const QString own = QAccessibleWidget::text(t);
    // The row's text only fills in a missing Name, so an accessible name set on the widget wins.
    if (t != QAccessible::Name || !own.isEmpty())
        return own;
    return static_cast<const Mac_DropdownRow *>(widget())->text();
}

QAccessible::State Mac_DropdownRowAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    const auto *row = static_cast<const Mac_DropdownRow *>(widget());
    state.checkable = true;
    state.checked = row->isActive();
    state.selectable = true;
    state.selected = row->isHighlighted();
    state.focused = state.focused || row->isHighlighted();
    return state;
}

QStringList Mac_DropdownRowAccessible::actionNames() const
{
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void Mac_DropdownRowAccessible::doAction(const QString &actionName)
{
    if (actionName == pressAction())
        static_cast<Mac_DropdownRow *>(widget())->click();
    else
        QAccessibleWidget::doAction(actionName);
}

} // namespace quillbox
