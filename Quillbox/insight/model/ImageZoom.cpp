/*
 * Steps or clamps a zoom factor between minScale and maxScale; from 5.95, zoomedIn() gives 6.0,
 * not 6.05.
 */
#include "Quillbox/insight/model/ImageZoom.h"

#include <algorithm>

namespace quillbox {

double ImageZoom::zoomedIn(double scale)
{
    return std::min(scale + step, maxScale);
}

double ImageZoom::zoomedOut(double scale)
{
    return std::max(scale - step, minScale);
}

double ImageZoom::bounded(double scale)
{
    return std::clamp(scale, minScale, maxScale);
}

} // namespace quillbox
