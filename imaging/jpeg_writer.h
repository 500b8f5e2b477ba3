#pragma once
#include <vector>

namespace quillaby::imaging {

// Encodes width x height packed RGB pixels as a baseline JPEG (4:2:0, no metadata) at quality
// 1..100. False when the encoder fails.
bool encodeJpeg(const unsigned char* rgb, int width, int height, int quality,
                std::vector<unsigned char>& out);

}  // namespace quillaby::imaging
