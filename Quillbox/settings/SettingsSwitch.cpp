#include "Quillbox/settings/SettingsSwitch.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

#include <QPainter>

namespace quillbox {

namespace {
constexpr QSize switchSize(34, 20);
constexpr qreal knobInset = 2;
} // namespace

SettingsSwitch::SettingsSwitch(const QString &accessibleName, QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(accessibleName);
}

QSize SettingsSwitch::sizeHint() const
{
    return switchSize;
}

void SettingsSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::of(this);
    if (!isEnabled())
        painter.setOpacity(0.4);
    const QRectF track
        = QRectF(QPointF(0, 0), QSizeF(switchSize)).translated(0, (height() - switchSize.height()) / 2.0);
    const QColor off = scheme == ColorScheme::dark ? rgb255(255, 255, 255, 0.16) : rgb255(15, 23, 42, 0.14);
    painter.fillPath(Shapes::capsule(track), isChecked() ? Palette::accent().resolve(scheme) : off);
    const qreal knob = track.height() - 2 * knobInset;
    const qreal x = isChecked() ? track.right() - knobInset - knob : track.left() + knobInset;
    const QRectF knobRect(x, track.top() + knobInset, knob, knob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(rgb255(0, 0, 0, 0.12));
    painter.drawEllipse(knobRect.translated(0, 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);
    if (hasFocus())
        Shapes::strokeInside(painter, track, Shapes::fullyRounded, Palette::accent().resolve(scheme), 2);
}

} // namespace quillbox
