/*
 * Scales the longer side to longSide and the shorter side in proportion; a picture with no area
 * becomes a square of longSide.
 */
#include "core/pixel_size.h"

#include <algorithm>
#include <cmath>

namespace quillaby::core {

PixelSize fitLongSide(PixelSize upright, int longSide) {
    longSide = std::max(1, longSide);
    if (upright.width <= 0 || upright.height <= 0) return {longSide, longSide};
    auto scaled = [longSide](int side, int longer) {
        // Example: 4000 x 3000 to 160 gives lround(160 x 3000 / 4000) = 120, so 160 x 120.
        return std::max(1, static_cast<int>(std::lround(static_cast<double>(longSide) * side / longer)));
    };
    if (upright.width > upright.height) return {longSide, scaled(upright.height, upright.width)};
    return {scaled(upright.width, upright.height), longSide};
}

}  // namespace quillaby::core
