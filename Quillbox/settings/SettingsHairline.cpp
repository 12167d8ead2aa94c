/*
 * Paints a rule one unit high at the bottom of its preferred height, leaving the space above it
 * unpainted.
 */
#include "Quillbox/settings/SettingsHairline.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Palette.h"

#include <QPainter>

namespace quillbox {

SettingsHairline::SettingsHairline(int topPadding, QWidget *parent)
    : QWidget(parent)
    , m_topPadding(topPadding)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SettingsHairline::sizeHint() const
{
    // A padding of 8 gives a height of 9, with the rule at y = 8. The width of 0 leaves the
    // stretching to the Expanding policy.
    return {0, m_topPadding + 1};
}

void SettingsHairline::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, m_topPadding, width(), 1), Palette::hairlineStroke().resolve(Appearance::of(this)));
}

} // namespace quillbox
