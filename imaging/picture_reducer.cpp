#include "imaging/picture_reducer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "imaging/resampler.h"

namespace quillaby::imaging {
namespace {

// Averages blocks of factor x factor pixels: a cheap first step of a large reduction, so that
// the filter then works on a picture at most a few times the target (as the JPEG path does with
// its DCT scaling). The last block of a row or column averages the pixels it has.
std::vector<unsigned char> boxShrink(const unsigned char* plane, int width, int height, size_t stride,
                                     int channels, int factor, int& outWidth, int& outHeight) {
    outWidth = (width + factor - 1) / factor;
    outHeight = (height + factor - 1) / factor;
    std::vector<unsigned char> out(static_cast<size_t>(outWidth) * outHeight * channels);
    std::vector<uint32_t> sums(static_cast<size_t>(outWidth) * channels);
    for (int oy = 0; oy < outHeight; ++oy) {
        std::fill(sums.begin(), sums.end(), 0);
        const int y0 = oy * factor, y1 = std::min(height, y0 + factor);
        for (int y = y0; y < y1; ++y) {
            const unsigned char* row = plane + static_cast<size_t>(y) * stride;
            uint32_t* sum = sums.data();
            for (int x0 = 0; x0 < width; x0 += factor, sum += channels) {
                const unsigned char* pixel = row + static_cast<size_t>(x0) * channels;
                const unsigned char* end = row + static_cast<size_t>(std::min(width, x0 + factor)) * channels;
                for (; pixel < end; pixel += channels)
                    for (int c = 0; c < channels; ++c) sum[c] += pixel[c];
            }
        }
        unsigned char* dst = out.data() + static_cast<size_t>(oy) * outWidth * channels;
        for (int ox = 0; ox < outWidth; ++ox) {
            const uint32_t count =
                uint32_t(y1 - y0) * uint32_t(std::min(width, (ox + 1) * factor) - ox * factor);
            for (int c = 0; c < channels; ++c)
                dst[ox * channels + c] =
                    static_cast<unsigned char>((sums[ox * channels + c] + count / 2) / count);
        }
    }
    return out;
}

}  // namespace

void reducePicture(const unsigned char* src, int width, int height, size_t stride, int channels,
                   unsigned char* dst, PixelSize target) {
    const int factor = std::max(1, std::min(width / target.width, height / target.height) / 2);
    Resampler resampler;
    if (factor == 1) {
        resampler.resize(src, width, height, stride, channels, width, height, dst, target.width,
                         target.height);
        return;
    }
    int shrunkWidth = 0, shrunkHeight = 0;
    const std::vector<unsigned char> shrunk =
        boxShrink(src, width, height, stride, channels, factor, shrunkWidth, shrunkHeight);
    resampler.resize(shrunk.data(), shrunkWidth, shrunkHeight, static_cast<size_t>(shrunkWidth) * channels,
                     channels, double(width) / factor, double(height) / factor, dst, target.width,
                     target.height);
}

}  // namespace quillaby::imaging
