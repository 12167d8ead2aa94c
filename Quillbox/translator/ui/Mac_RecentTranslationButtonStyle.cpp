/*
 * Turns an entry's state into a highlight strength, an opacity and a scale, each worked out from
 * the passed state alone, so the caller repaints whenever that state changes.
 */
#include "Quillbox/translator/ui/Mac_RecentTranslationButtonStyle.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

#include <QPainter>

#include <algorithm>

namespace quillbox {

void Mac_RecentTranslationButtonStyle::paintBackground(QPainter &painter, const QRectF &rect, const State &state,
                                                       ColorScheme scheme)
{
    // A press takes the full highlight at once, however far the fade has come; at 0 nothing is
    // drawn.
    const qreal amount = state.isPressed ? 1.0 : std::clamp(state.hovered, 0.0, 1.0);
    if (amount <= 0)
        return;
    painter.fillPath(Shapes::roundedRect(rect, cornerRadius),
                     withOpacity(Palette::hoverHighlight().resolve(scheme), amount));
}

qreal Mac_RecentTranslationButtonStyle::opacity(const State &state)
{
    return state.isEnabled ? 1.0 : 0.35;
}

qreal Mac_RecentTranslationButtonStyle::scale(const State &state)
{
    return state.isPressed && state.isEnabled ? 0.995 : 1.0;
}

} // namespace quillbox
