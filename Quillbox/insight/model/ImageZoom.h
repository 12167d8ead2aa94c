#pragma once

namespace quillbox {

// The image window's zoom factor: 1 shows one image pixel per point; the buttons and shortcuts
// step by 0.1 between 0.1 and 6.
class ImageZoom
{
public:
    static constexpr double minScale = 0.1;
    static constexpr double maxScale = 6.0;
    static constexpr double step = 0.1;

    static double zoomedIn(double scale);
    static double zoomedOut(double scale);
    // A gesture's factor held within the bounds.
    static double bounded(double scale);
};

} // namespace quillbox
