#pragma once

#include "Quillbox/design/AdaptiveColor.h"

#include <QList>
#include <QObject>
#include <QPalette>

class QWidget;

namespace quillbox {

// Keeps roles of a widget's palette in adaptive colours of the scheme the widget draws in: set at once,
// and set again whenever the palette it inherits changes, as when the desktop switches between light and
// dark while the program runs.
class AdaptivePalette : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(AdaptivePalette)

public:
    struct Role {
        QPalette::ColorRole role;
        AdaptiveColor color;
        qreal opacity = 1;
    };

    // Gives the widget these roles, in place of those it was given before.
    static void apply(QWidget *widget, QList<Role> roles);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit AdaptivePalette(QWidget *widget);
    void applyTo(QWidget *widget) const;

    QList<Role> m_roles;
};

} // namespace quillbox
