#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillaby::imaging {

// Scales 8-bit pictures of 1 (one plane), 3 (RGB) or 4 (CMYK) interleaved channels with a Lanczos-3 filter,
// widened by the scale factor when reducing so that it low-passes before it samples (no aliasing). Separable:
// each output row is filtered down the columns first, then across. Keeps its tables and one row of scratch
// between calls.
class Resampler {
public:
    // src holds srcHeight rows of srcWidth pixels, stride bytes apart. extentX/Y is the width and
    // height the source covers in its own pixels: less than srcWidth/srcHeight when its last
    // column or row is only partly covered (a DCT-scaled decode of a size not divisible by 8).
    void resize(const uint8_t* src, int srcWidth, int srcHeight, size_t stride, int channels, double extentX,
                double extentY, uint8_t* dst, int dstWidth, int dstHeight);

private:
    // For each output position: the first source index and a fixed number of weights.
    struct Taps {
        std::vector<int> first;
        std::vector<float> weights;  // `width` per output position, zero-padded
        int width = 0;
        // What the table was built for; photos of one camera share it.
        int srcSize = 0;
        double extent = 0;
        int dstSize = 0;
    };
    static void buildTaps(Taps& taps, int srcSize, double extent, int dstSize);
    template <int Channels>
    void filterAcross(uint8_t* out, int dstWidth) const;

    Taps m_rows;
    Taps m_columns;
    std::vector<float> m_row;
};

}  // namespace quillaby::imaging
