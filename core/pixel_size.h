#pragma once

namespace quillaby::core {

// The width and height of a picture in pixels.
struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// The size a picture of the given upright size is scaled to so that its longer side is longSide:
// the shorter side keeps the aspect ratio, rounded to the nearest pixel and never below one.
// Equal sides give a square; small pictures are enlarged.
PixelSize fitLongSide(PixelSize upright, int longSide);

}  // namespace quillaby::core
