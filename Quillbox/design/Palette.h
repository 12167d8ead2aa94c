#pragma once

#include "Quillbox/design/AdaptiveColor.h"

#include <QColor>

namespace quillbox {

// The program's named colours. Each is built once, on first use, and shared afterwards.
// Adaptive colours resolve per scheme (AdaptiveColor::resolve); fixed colours are the same in both.
class Palette
{
public:
    static const AdaptiveColor &hairlineStroke();
    static const AdaptiveColor &surfaceStroke();
    static const AdaptiveColor &textPrimary();
    static const AdaptiveColor &textSecondary();
    static const AdaptiveColor &glassFill();
    static const AdaptiveColor &glassFillAlt();
    static const AdaptiveColor &controlFill();
    static const AdaptiveColor &cardFill();
    static const AdaptiveColor &controlFillHover();
    static const AdaptiveColor &hoverHighlight();
    static const AdaptiveColor &rowHighlight();
    static const AdaptiveColor &rowSelection();
    static const AdaptiveColor &windowBackground();
    static const AdaptiveColor &titleBarFill();
    static const AdaptiveColor &shadowColor();
    static const AdaptiveColor &accent();
    static const AdaptiveColor &accentText();
    static const AdaptiveColor &danger();

    static QColor brandGreen();
    static QColor improveTint();
    static QColor explainTint();
    static QColor nearWhite();
    static QColor nearBlack();
    static QColor amber();
    static QColor deepOrange();

    // The colours of the asset catalog: the dots of the rotating-circles progress.
    static const AdaptiveColor &bxLightBlue();
    static const AdaptiveColor &bxDarkBlue();
    static const AdaptiveColor &bxLightGray();
    static const AdaptiveColor &bxDarkGray();
};

} // namespace quillbox
