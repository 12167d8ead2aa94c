/*
 * Defines the named colours. Adaptive ones pair a dark-scheme value with a light-scheme value and
 * are returned by reference to a static that lives until the program ends, so callers may keep the
 * reference. Fixed ones are plain QColor values made on each call.
 */
#include "Quillbox/design/Palette.h"

namespace quillbox {

namespace {

// Opaque unless an opacity from 0 to 1 is given.
QColor white(qreal opacity = 1.0)
{
    return rgb255(255, 255, 255, opacity);
}

QColor black(qreal opacity = 1.0)
{
    return rgb255(0, 0, 0, opacity);
}

} // namespace

// Function-local statics: built once, thread-safe, on first use.
#define QUILLBOX_ADAPTIVE(name, darkValue, lightValue)                                                                 \
    const AdaptiveColor &Palette::name()                                                                               \
    {                                                                                                                  \
        static const AdaptiveColor color(darkValue, lightValue);                                                       \
        return color;                                                                                                  \
    }

// In each entry the dark-scheme value comes first and the light-scheme value second; swapping them
// still compiles. Strokes and highlights mostly turn from a light base to a dark one between the
// schemes, so that they stand out from the surface: hairlineStroke is white at 0.06 on dark and a
// deep navy at 0.06 on light.
QUILLBOX_ADAPTIVE(hairlineStroke, white(0.06), rgb255(15, 23, 42, 0.06))
QUILLBOX_ADAPTIVE(surfaceStroke, white(0.08), rgb255(215, 225, 255, 0.82))
QUILLBOX_ADAPTIVE(textPrimary, rgb255(245, 245, 247), rgb255(15, 23, 42))
QUILLBOX_ADAPTIVE(textSecondary, rgb255(178, 178, 184), rgb255(100, 116, 139))
QUILLBOX_ADAPTIVE(glassFill, rgb255(28, 28, 30, 0.5), white(0.45))
QUILLBOX_ADAPTIVE(glassFillAlt, rgb255(28, 28, 30, 0.5), white(0.45))
QUILLBOX_ADAPTIVE(controlFill, rgb255(44, 44, 46, 0.55), white(0.55))
QUILLBOX_ADAPTIVE(cardFill, rgb255(44, 44, 46, 0.55), white(0.62))
QUILLBOX_ADAPTIVE(controlFillHover, rgb255(60, 60, 62, 0.65), white(0.75))
QUILLBOX_ADAPTIVE(hoverHighlight, white(0.08), rgb255(15, 23, 42, 0.08))
QUILLBOX_ADAPTIVE(rowHighlight, rgb255(241, 242, 245, 0.05), rgb255(31, 35, 47, 0.05))
QUILLBOX_ADAPTIVE(rowSelection, rgb255(31, 132, 255, 0.15), rgb255(45, 123, 255, 0.12))
QUILLBOX_ADAPTIVE(windowBackground, rgb255(44, 44, 48), rgb255(246, 247, 250))
QUILLBOX_ADAPTIVE(titleBarFill, rgb255(45, 43, 54, 0.72), white(0.42))
QUILLBOX_ADAPTIVE(shadowColor, black(), rgb255(15, 23, 42, 0.45))
QUILLBOX_ADAPTIVE(accent, rgb255(10, 132, 255), rgb255(0, 122, 255))
QUILLBOX_ADAPTIVE(accentText, rgb255(120, 180, 255), rgb255(0, 90, 200))
QUILLBOX_ADAPTIVE(danger, rgb255(255, 128, 128), rgb255(190, 18, 60))

// The catalog colours are ours to choose: light and dark blues and greys that keep their hue in both schemes.
QUILLBOX_ADAPTIVE(bxLightBlue, rgb255(120, 190, 255), rgb255(110, 180, 250))
QUILLBOX_ADAPTIVE(bxDarkBlue, rgb255(40, 110, 230), rgb255(20, 90, 210))
QUILLBOX_ADAPTIVE(bxLightGray, rgb255(200, 204, 212), rgb255(190, 196, 206))
QUILLBOX_ADAPTIVE(bxDarkGray, rgb255(120, 126, 138), rgb255(88, 96, 110))

#undef QUILLBOX_ADAPTIVE

QColor Palette::brandGreen()
{
    // Given as fractions of 1, not of 255: this is about (101, 196, 102).
    return QColor::fromRgbF(0.396f, 0.769f, 0.4f);
}

QColor Palette::improveTint()
{
    // toolPillTint returns this for the improve tone; the pill's gradient has its own colours, so
    // a change here does not reach it.
    return rgb255(201, 118, 232);
}

QColor Palette::explainTint()
{
    // The explain counterpart of improveTint, likewise separate from the pill's gradient.
    return rgb255(61, 184, 245);
}

QColor Palette::nearWhite()
{
    return rgb255(250, 250, 250);
}

QColor Palette::nearBlack()
{
    return rgb255(41, 42, 47);
}

QColor Palette::amber()
{
    // About (245, 163, 41) in steps of 255.
    return QColor::fromRgbF(0.96f, 0.64f, 0.16f);
}

QColor Palette::deepOrange()
{
    // About (235, 107, 31), redder and darker than amber.
    return QColor::fromRgbF(0.92f, 0.42f, 0.12f);
}

} // namespace quillbox
