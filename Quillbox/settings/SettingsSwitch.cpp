/*
 * Paints a checkable button as a capsule track with a round knob at its left or right end. The
 * base class keeps the checked state and toggles it on a click; painting only reads that state, so
 * the knob jumps between its ends without animation.
 */
#include "Quillbox/settings/SettingsSwitch.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

#include <QPainter>
#include <QPen>

namespace quillbox {

namespace {
constexpr QSize switchSize(34, 20);
constexpr qreal knobInset = 2;
} // namespace

SettingsSwitch::SettingsSwitch(const QString &accessibleName, QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    // Focus comes by Tab only, so a mouse click does not bring up the focus ring.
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
    // The track keeps its size in a taller widget and is centred: a height of 30 puts it at y = 5.
    const QRectF track
        = QRectF(QPointF(0, 0), QSizeF(switchSize)).translated(0, (height() - switchSize.height()) / 2.0);
    const QColor off = scheme == ColorScheme::dark ? rgb255(255, 255, 255, 0.16) : rgb255(15, 23, 42, 0.14);
    painter.fillPath(Shapes::capsule(track), isChecked() ? Palette::accent().resolve(scheme) : off);
    // The knob is 20 - 2 * 2 = 16 across, so its left edge is at 2 when off and at 34 - 2 - 16 =
    // 16 when on.
    const qreal knob = track.height() - 2 * knobInset;
    const qreal x = isChecked() ? track.right() - knobInset - knob : track.left() + knobInset;
    const QRectF knobRect(x, track.top() + knobInset, knob, knob);
    // Faded, a white knob would vanish into a faded track on a light window: in light mode a disabled
    // knob keeps its white and is outlined instead.
    const bool outlinedKnob = !isEnabled() && scheme == ColorScheme::light;
    if (outlinedKnob)
        painter.setOpacity(1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(rgb255(0, 0, 0, 0.12));
    // A faint shadow half a unit lower, drawn first so that the knob covers all but its lower
    // edge.
    painter.drawEllipse(knobRect.translated(0, 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);
    if (outlinedKnob) {
        painter.setPen(QPen(rgb255(15, 23, 42, 0.3), 1));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen's width, so the outline stays within the knob.
        painter.drawEllipse(knobRect.adjusted(0.5, 0.5, -0.5, -0.5));
        // Back to the disabled fade for whatever is drawn after the knob.
        painter.setOpacity(0.4);
    }
    if (hasFocus())
        Shapes::strokeInside(painter, track, Shapes::fullyRounded, Palette::accent().resolve(scheme), 2);
}

} // namespace quillbox
