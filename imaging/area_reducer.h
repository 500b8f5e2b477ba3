#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/image_size.h"

namespace quillaby::imaging {

// Reduces 8-bit pictures of 3 (RGB) or 4 (CMYK) interleaved channels by area averaging: each
// output pixel is the mean of the source area it covers, partly covered pixels weighed by their
// share. Integer arithmetic in two separable passes, so a 6000-pixel decode becomes a 2048-pixel
// web copy for a fraction of what the decode cost; the Lanczos filter (resampler.h) would cost as
// much as the decode itself. Keeps its tables and scratch rows between calls.
class AreaReducer {
public:
    // src holds srcHeight rows of srcWidth pixels, stride bytes apart, covering extentX x extentY
    // of their own pixels (a DCT-scaled decode's last column or row may stand for less). dst
    // receives target's pixels, packed. target must not be larger than the extent.
    void reduce(const uint8_t* src, int srcWidth, int srcHeight, size_t stride, int channels, double extentX,
                double extentY, uint8_t* dst, PixelSize target);

private:
    // For each output position: the first source index and `width` weights that sum to 256.
    struct Taps {
        std::vector<int> first;
        std::vector<uint16_t> weights;
        int width = 0;
        int srcSize = 0;
        double extent = 0;
        int dstSize = 0;
    };
    static void buildTaps(Taps& taps, int srcSize, double extent, int dstSize);

    Taps m_rows;
    Taps m_columns;
    std::vector<uint16_t> m_row;
};

}  // namespace quillaby::imaging
