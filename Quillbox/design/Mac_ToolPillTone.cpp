/*
 * Picks the colours of a tool pill from its tone: one flat tint, or a diagonal gradient whose end
 * stop is darker than its start. In both functions a tone other than improve gets the explain
 * colours.
 */
#include "Quillbox/design/Mac_ToolPillTone.h"

#include "Quillbox/design/Palette.h"

namespace quillbox {

QColor toolPillTint(Mac_ToolPillTone tone)
{
    return tone == Mac_ToolPillTone::improve ? Palette::improveTint() : Palette::explainTint();
}

QLinearGradient toolPillGradient(Mac_ToolPillTone tone, const QRectF &rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    if (tone == Mac_ToolPillTone::improve) {
        gradient.setColorAt(0, QColor::fromHsvF(280.0f / 360, 0.70f, 0.92f));
        gradient.setColorAt(1, QColor::fromHsvF(265.0f / 360, 0.75f, 0.86f));
    } else {
        gradient.setColorAt(0, QColor::fromHsvF(200.0f / 360, 0.90f, 0.96f));
        gradient.setColorAt(1, QColor::fromHsvF(215.0f / 360, 0.85f, 0.84f));
    }
    return gradient;
}

} // namespace quillbox
