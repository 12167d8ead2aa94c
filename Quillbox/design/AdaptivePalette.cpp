/*
 * Attaches a helper object to a widget that writes scheme-dependent colours into its palette. The
 * helper is both child and event filter of the widget, so it lives as long as the widget and sees
 * its palette changes.
 */
#include "Quillbox/design/AdaptivePalette.h"

#include "Quillbox/design/Appearance.h"

#include <QEvent>
#include <QWidget>

namespace quillbox {

AdaptivePalette::AdaptivePalette(QWidget *widget)
    : QObject(widget)
{
    widget->installEventFilter(this);
}

void AdaptivePalette::apply(QWidget *widget, QList<Role> roles)
{
    // An earlier helper is used again, so that two filters never compete. The search stops at
    // direct children because a nested widget may have its own.
    auto *adaptive = widget->findChild<AdaptivePalette *>(QString(), Qt::FindDirectChildrenOnly);
    if (!adaptive)
        adaptive = new AdaptivePalette(widget);
    adaptive->m_roles = std::move(roles);
    adaptive->applyTo(widget);
}

void AdaptivePalette::applyTo(QWidget *widget) const
{
    const ColorScheme scheme = Appearance::of(widget);
    // Starting from the widget's present palette leaves the roles not listed as they are.
    QPalette palette = widget->palette();
    for (const Role &role : m_roles)
        palette.setColor(role.role, withOpacity(role.color.resolve(scheme), role.opacity));
    // Setting the same colours again sends no further change.
    widget->setPalette(palette);
}

bool AdaptivePalette::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::PaletteChange && watched == parent())
        applyTo(static_cast<QWidget *>(watched));
    return QObject::eventFilter(watched, event);
}

} // namespace quillbox
