#pragma once
#include <cstddef>

#include "imaging/image_size.h"

namespace quillaby::imaging {

// Reduces a decoded picture (3 or 4 interleaved 8-bit channels, rows stride bytes apart) to target
// with the Lanczos filter. A large reduction first averages blocks of pixels, so that the filter
// works on at most about twice the target, as the JPEG path does with its DCT scaling: the taps
// of a filter widened 25 times would cost more than the decode. dst holds target's pixels, packed.
void reducePicture(const unsigned char* src, int width, int height, size_t stride, int channels,
                   unsigned char* dst, PixelSize target);

}  // namespace quillaby::imaging
