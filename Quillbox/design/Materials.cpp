/*
 * Gives each material a near-grey base whose opacity is equal in both schemes: 0.55 for thin, 0.82
 * for regular.
 */
#include "Quillbox/design/Materials.h"

#include "Quillbox/design/AdaptiveColor.h"

namespace quillbox {

QColor Materials::thin(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? rgb255(40, 40, 44, 0.55) : rgb255(248, 249, 252, 0.55);
}

QColor Materials::regular(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? rgb255(34, 34, 38, 0.82) : rgb255(244, 245, 249, 0.82);
}

} // namespace quillbox
