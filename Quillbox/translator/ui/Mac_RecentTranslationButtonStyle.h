#pragma once

#include "Quillbox/design/ColorScheme.h"

#include <QRectF>

class QPainter;

namespace quillbox {

// How an entry of the recent-translations submenu shows its state: the hover highlight in a
// rounded rectangle of radius 6 while hovered or pressed, faded when disabled and pressed in a
// little while pressed. The hover highlight eases out over hoverFadeMilliseconds.
class Mac_RecentTranslationButtonStyle
{
public:
    static constexpr int hoverFadeMilliseconds = 120;
    static constexpr qreal cornerRadius = 6;

    struct State {
        bool isEnabled = true;
        // 0 to 1 as the hover highlight fades in.
        qreal hovered = 0;
        bool isPressed = false;
    };

    static void paintBackground(QPainter &painter, const QRectF &rect, const State &state, ColorScheme scheme);
    static qreal opacity(const State &state);
    static qreal scale(const State &state);
};

} // namespace quillbox
